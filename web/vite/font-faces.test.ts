import { describe, expect, it } from 'vitest';
import { addCodePoints, filterFontFaces, parseUnicodeRange } from './font-faces';

const css =
  '@font-face{font-family:A;src:url(/assets/a-latin-1.woff2) format("woff2"),url(/assets/a-latin-1.woff) format("woff");unicode-range:U+0000-00FF,U+2000-206F}' +
  '@font-face{font-family:A;src:url(/assets/a-greek-2.woff2) format("woff2");unicode-range:U+0370-03FF}' +
  '@font-face{font-family:B;src:url(/assets/b-shared.woff2) format("woff2");unicode-range:U+4E00-4E0F}' +
  '@font-face{font-family:C;src:url(/assets/b-shared.woff2) format("woff2");unicode-range:U+0400-045F}' +
  '@font-face{font-family:D;src:url(/assets/d.woff2) format("woff2")}' +
  'body{color:red}';

describe('font faces of the embedded pages', () => {
  it('reads single points, ranges and wildcards', () => {
    expect(parseUnicodeRange('U+0131, U+0000-00FF ,U+4??, junk')).toEqual([
      [0x131, 0x131],
      [0, 0xff],
      [0x400, 0x4ff],
    ]);
  });

  it('keeps faces a used character needs, without their WOFF copies, and faces with no range', () => {
    const used = new Set<number>();
    addCodePoints('Hello 丁', used);
    const out = filterFontFaces(css, used);
    expect(out.css).toContain('a-latin-1.woff2');
    expect(out.css).not.toContain('a-latin-1.woff)');
    expect(out.css).not.toContain('a-greek-2');
    expect(out.css).toContain('U+4E00-4E0F');
    expect(out.css).not.toContain('U+0400-045F');
    expect(out.css).toContain('d.woff2');
    expect(out.css).toContain('body{color:red}');
    expect([...out.removed].sort()).toEqual(['a-greek-2.woff2', 'a-latin-1.woff', 'b-shared.woff2']);
    // A file a kept face still names stays, even though another face that named it went.
    expect(out.kept.has('b-shared.woff2')).toBe(true);
  });

  it('keeps the faces of a family bundled for a script by that script alone', () => {
    const korean =
      '@font-face{font-family:Noto Sans KR Variable;src:url(/assets/kr-hangul.woff2) format("woff2");unicode-range:U+AC00-AC1F,U+4E00}' +
      '@font-face{font-family:"Noto Sans KR Variable";src:url(/assets/kr-han.woff2) format("woff2");unicode-range:U+4E00-4E0F}' +
      '@font-face{font-family:Noto Sans SC Variable;src:url(/assets/sc-hangul.woff2) format("woff2");unicode-range:U+AC00-AC1F}';
    const used = new Set<number>();
    // The pages' texts hold Han characters and no Hangul.
    addCodePoints('丁', used);
    const out = filterFontFaces(
      korean,
      used,
      new Map([['Noto Sans KR Variable', [[0xac00, 0xd7ff]] as const]]),
    );
    expect([...out.kept]).toEqual(['kr-hangul.woff2']);
    expect([...out.removed].sort()).toEqual(['kr-han.woff2', 'sc-hangul.woff2']);
  });

  it('reads the escapes of sources as the characters they stand for', () => {
    const used = new Set<number>();
    addCodePoints(String.raw`'\u2014' and '\u{1F600}'`, used);
    expect(used.has(0x2014)).toBe(true);
    expect(used.has(0x1f600)).toBe(true);
  });
});
