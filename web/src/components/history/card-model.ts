/** Pure choices of the history card: code language, file glyph, link title, summaries. */

const LANGUAGE_TESTS: [string, (text: string) => boolean][] = [
  ['PHP', (s) => /^\s*<\?php/.test(s)],
  ['Shell', (s) => /^#!.*\b(bash|zsh|sh)\b/m.test(s) || /\b(fi|esac|elif)\b/.test(s)],
  [
    'Rust',
    (s) =>
      /\bfn\s+\w+/.test(s) &&
      (/\blet\s+mut\b/.test(s) || /\bimpl\b/.test(s) || /\bpub\s+fn\b/.test(s) || /->\s*\w/.test(s)),
  ],
  ['Go', (s) => /\bfunc\s+\w+/.test(s) && /\bpackage\s+\w+/.test(s)],
  [
    'Python',
    (s) => /\bdef\s+\w+\s*\(/.test(s) || /^from\s+[\w.]+\s+import\b/m.test(s) || /^import\s+[\w.]+/m.test(s),
  ],
  [
    'TypeScript',
    (s) => /:\s*(string|number|boolean|void|unknown|any)\b/.test(s) || /\binterface\s+\w+/.test(s),
  ],
  ['Java', (s) => /\b(public|private|protected)\s+(static\s+)?(class|void|int|String)\b/.test(s)],
  ['C++', (s) => /#include\s*[<"]/.test(s)],
  ['SQL', (s) => /^\s*(SELECT|INSERT\s+INTO|UPDATE|DELETE\s+FROM|CREATE\s+TABLE)\b/im.test(s)],
  [
    'JSON',
    (s) => /^\s*[{[]/.test(s) && /"[^"]*"\s*:/.test(s) && !/\bfunction\b/.test(s) && !s.includes('=>'),
  ],
  ['HTML', (s) => /<\/[A-Za-z][\w-]*\s*>/.test(s) && /<[A-Za-z][\w-]*[\s>]/.test(s)],
  ['CSS', (s) => /[^{}]+\{[^}]*:[^};]*;[^}]*\}/.test(s)],
  ['JavaScript', (s) => s.includes('=>') || /\b(const|let|var|function)\b/.test(s)],
];

export function detectCodeLanguage(code: string): string | null {
  const head = code.slice(0, 1500);
  for (const [name, test] of LANGUAGE_TESTS) if (test(head)) return name;
  return null;
}

const GLYPH_COLOURS: [string[], string][] = [
  [['PDF'], 'rgb(212,88,82)'],
  [['DOC', 'DOCX', 'RTF', 'TXT', 'MD', 'PAGES'], 'rgb(72,118,196)'],
  [['XLS', 'XLSX', 'CSV', 'NUMBERS'], 'rgb(58,158,108)'],
  [['PPT', 'PPTX', 'KEY'], 'rgb(218,138,72)'],
  [['ZIP', 'RAR', '7Z', 'GZ', 'TAR'], 'rgb(176,142,96)'],
  [['PNG', 'JPG', 'JPEG', 'GIF', 'SVG', 'WEBP', 'HEIC', 'BMP'], 'rgb(150,112,202)'],
  [['MP4', 'MOV', 'AVI', 'MKV', 'WEBM'], 'rgb(92,120,210)'],
  [['MP3', 'WAV', 'FLAC', 'AAC', 'M4A'], 'rgb(202,100,150)'],
  [['JS', 'TS', 'TSX', 'JSX', 'PY', 'RS', 'GO', 'JSON', 'HTML', 'CSS', 'SH'], 'rgb(110,120,136)'],
];

export function fileGlyphExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  if (dot <= 0 || dot === name.length - 1) return 'FILE';
  return name.slice(dot + 1).toUpperCase();
}

export function fileGlyphColour(extension: string): string {
  for (const [list, colour] of GLYPH_COLOURS) if (list.includes(extension)) return colour;
  return 'rgb(140,150,160)';
}

export function linkTitle(url: string): string {
  try {
    const parsed = new URL(url);
    return parsed.pathname === '/' ? parsed.hostname : `${parsed.hostname}${parsed.pathname}`;
  } catch {
    return url;
  }
}

export function summaryLines(text: string): string[] {
  return text
    .split(/\r\n|[\r\n\u2028\u2029]/)
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

export function isMaskedText(text: string): boolean {
  return /^[•·*]{6,}$/.test(text.trim());
}

/** The name a file entry without structured content takes from its preview text. */
export function fileNameFromPreview(preview: string): string {
  const trimmed = preview.trim().replace(/[/\\]+$/, '');
  const segment = trimmed.split(/[/\\]/).pop() ?? trimmed;
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

export const TYPE_COLOURS: Record<string, string> = {
  text: 'rgb(140,150,160)',
  unknown: 'rgb(140,150,160)',
  richtext: 'rgb(120,125,190)',
  link: 'rgb(70,145,210)',
  image: 'rgb(80,160,110)',
  file: 'rgb(175,140,100)',
  code: 'rgb(140,120,210)',
};
