// Font faces shared by every page; the CJK families are sliced by Unicode range, so only the
// slices a page actually draws are fetched (the Korean one only for Hangul, which the Chinese one
// lacks).
import '@fontsource-variable/inter';
import '@fontsource-variable/noto-sans-sc';
import '@fontsource-variable/noto-sans-kr';
import '@fontsource/jetbrains-mono/400.css';
