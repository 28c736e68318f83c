/** The panel's two window calls: its size and place for a layout, and the side it would grow to. */
import { commands } from '@/lib/ipc';

export type ExpandSide = 'right' | 'left';

/** The page's scale already zooms the webview; the window itself is asked at scale 1. */
export function setQuickPanelLayout(scale: number, previewExpanded: boolean): Promise<unknown> {
  return commands.setQuickPanelLayout(scale, previewExpanded, 1);
}

/** Any failure or unexpected answer reads as "right", the side that never moves the list. */
export async function resolveExpandSide(scale: number): Promise<ExpandSide> {
  try {
    const side: unknown = await commands.resolveQuickPanelExpandSide(scale);
    return side === 'left' ? 'left' : 'right';
  } catch {
    return 'right';
  }
}
