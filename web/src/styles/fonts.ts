// Font faces shared by every page; the CJK family is sliced by Unicode range, so only the slices
// a page actually draws are fetched.
import '@fontsource-variable/inter';
import '@fontsource-variable/noto-sans-sc';
import '@fontsource/jetbrains-mono/400.css';
