/** Text choices of the preview pane. */
import type { ClipboardPreviewData } from '@/hooks/history/history-services';

export const LARGE_TEXT_THRESHOLD = 50_000;
export const LONG_LINE_THRESHOLD = 50_000;
export const VIEWPORT_BUFFER_LINES = 10;

export function getTextPreviewContent(preview: ClipboardPreviewData | null, displayText: string): string {
  if (preview?.contentType === 'text') return preview.textContent ?? '';
  return displayText;
}

export function isLargeTextPreview(text: string, loading: boolean): boolean {
  return !loading && text.length > LARGE_TEXT_THRESHOLD;
}

export function resolveCodePreviewText(preview: ClipboardPreviewData | null, itemText: string): string {
  if (preview?.contentType === 'text' && typeof preview.textContent === 'string') return preview.textContent;
  return itemText;
}

/** Lines of code, not counting one trailing line feed. */
export function countCodeLines(code: string): number {
  const text = code.endsWith('\n') ? code.slice(0, -1) : code;
  return text.split('\n').length;
}

export function hasLongLine(lines: readonly string[]): boolean {
  return lines.some((line) => line.length > LONG_LINE_THRESHOLD);
}

/** The characters of a windowed view of a long single-line text. */
export function visibleCharRange(
  textLength: number,
  scrollTop: number,
  viewportHeight: number,
  lineHeight: number,
  charsPerLine: number,
): { start: number; end: number; totalLines: number; firstLine: number; lastLine: number } | null {
  if (!(lineHeight > 0) || !(charsPerLine > 0)) return null;
  const totalLines = Math.ceil(textLength / charsPerLine);
  const firstLine = Math.max(0, Math.floor(scrollTop / lineHeight) - VIEWPORT_BUFFER_LINES);
  const lastLine = Math.min(
    totalLines,
    Math.ceil((scrollTop + viewportHeight) / lineHeight) + VIEWPORT_BUFFER_LINES,
  );
  return { start: firstLine * charsPerLine, end: lastLine * charsPerLine, totalLines, firstLine, lastLine };
}
