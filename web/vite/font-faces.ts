/**
 * Build step: the embedded pages carry only the font files their own texts can draw. A font face
 * sliced by `unicode-range` is kept when any character of the pages' sources (the six languages'
 * texts included) falls in its range; the others, and the WOFF copies of faces that also come as
 * WOFF2 (which WebKit always takes), leave the bundle. Text outside the kept ranges (a clipboard
 * entry in another script) is drawn with the system's fonts, except the scripts a family is bundled
 * for (Hangul), whose faces are kept for that script alone. The sources are read rather than the
 * built scripts: libraries carry escaped code point tables (emoji, scripts' ranges) that no page
 * ever draws.
 */
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';

export type Range = readonly [number, number];

/** `U+0000-00FF, U+0131, U+4??` as inclusive code point ranges. */
export function parseUnicodeRange(text: string): Range[] {
  const ranges: Range[] = [];
  for (const part of text.split(',')) {
    const match = /^\s*U\+([0-9A-F?]+)(?:-([0-9A-F]+))?\s*$/i.exec(part);
    if (!match?.[1]) continue;
    const start = match[1];
    if (match[2]) ranges.push([parseInt(start, 16), parseInt(match[2], 16)]);
    else ranges.push([parseInt(start.replace(/\?/g, '0'), 16), parseInt(start.replace(/\?/g, 'F'), 16)]);
  }
  return ranges;
}

/** Every code point in `text`, escapes of scripts (`\u4e2d`, `\u{1f600}`) read as what they say. */
export function addCodePoints(text: string, into: Set<number>): void {
  for (const ch of text) into.add(ch.codePointAt(0)!);
  for (const match of text.matchAll(/\\u\{([0-9a-fA-F]{1,6})\}|\\u([0-9a-fA-F]{4})/g)) {
    into.add(parseInt(match[1] ?? match[2] ?? '0', 16));
  }
}

export interface FilteredCss {
  css: string;
  /** File names (last path segment) of the font files the kept faces still name. */
  kept: Set<string>;
  /** File names the removed faces and sources named. */
  removed: Set<string>;
}

function fileNames(text: string): string[] {
  return [...text.matchAll(/url\(\s*["']?([^"')]+)["']?\s*\)/g)].map(
    (match) => match[1]!.split(/[/?#]/).filter(Boolean).at(-1) ?? '',
  );
}

/**
 * Families bundled for a script the pages' own texts never use but clipboard text does, by the
 * ranges they are there for: their faces are kept for those ranges, whatever the sources hold.
 */
export type ScriptFamilies = ReadonlyMap<string, readonly Range[]>;

function familyOf(face: string): string {
  const family = /font-family\s*:\s*([^;}]+)/i.exec(face)?.[1] ?? '';
  return family.trim().replace(/^["']|["']$/g, '');
}

/** Drops the faces no used character needs and the WOFF sources beside WOFF2 ones. */
export function filterFontFaces(
  css: string,
  used: ReadonlySet<number>,
  scriptFamilies: ScriptFamilies = new Map(),
): FilteredCss {
  const kept = new Set<string>();
  const removed = new Set<string>();
  const out = css.replace(/@font-face\s*\{[^}]*\}/g, (face) => {
    const range = /unicode-range\s*:\s*([^;}]+)/i.exec(face);
    const script = scriptFamilies.get(familyOf(face));
    const needed =
      !range?.[1] ||
      parseUnicodeRange(range[1]).some(([from, to]) => {
        if (script) return script.some(([low, high]) => from <= high && low <= to);
        for (const point of used) if (point >= from && point <= to) return true;
        return false;
      });
    if (!needed) {
      for (const name of fileNames(face)) removed.add(name);
      return '';
    }
    let slim = face;
    if (/format\(\s*["']?woff2["']?\s*\)/i.test(face)) {
      slim = face.replace(/,\s*url\([^)]*\)\s*format\(\s*["']?woff["']?\s*\)/gi, (source) => {
        for (const name of fileNames(source)) removed.add(name);
        return '';
      });
    }
    for (const name of fileNames(slim)) kept.add(name);
    return slim;
  });
  return { css: out, kept, removed };
}

/** The code points of every page source under `roots` (tests apart), ASCII always. */
export function codePointsOfSources(roots: readonly string[]): Set<number> {
  const used = new Set<number>();
  for (let point = 0x20; point < 0x7f; ++point) used.add(point);
  const visit = (folder: string) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) visit(path);
      else if (/\.(tsx?|json|html|css)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name))
        addCodePoints(readFileSync(path, 'utf8'), used);
    }
  };
  roots.forEach(visit);
  return used;
}

export function dropUnusedFontFaces(
  textRoots: readonly string[],
  scriptFamilies: ScriptFamilies = new Map(),
): Plugin {
  return {
    name: 'zq-drop-unused-font-faces',
    apply: 'build',
    enforce: 'post',
    generateBundle(_options, bundle) {
      const used = codePointsOfSources(textRoots);
      const kept = new Set<string>();
      const removed = new Set<string>();
      for (const item of Object.values(bundle)) {
        if (item.type !== 'asset' || !item.fileName.endsWith('.css')) continue;
        const filtered = filterFontFaces(String(item.source), used, scriptFamilies);
        item.source = filtered.css;
        filtered.kept.forEach((name) => kept.add(name));
        filtered.removed.forEach((name) => removed.add(name));
      }
      for (const [key, item] of Object.entries(bundle)) {
        const name = item.fileName.split('/').at(-1) ?? '';
        if (removed.has(name) && !kept.has(name)) delete bundle[key];
      }
    },
  };
}
