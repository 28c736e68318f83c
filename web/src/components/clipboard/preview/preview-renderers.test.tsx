import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '@/i18n';
import type { ClipboardFileItem, ClipboardTextItem, DisplayClipboardItem } from '@/components/history/types';
import type { ClipboardPreviewData } from '@/hooks/history/history-services';
import { countCodePoints } from '@/lib/format';
import { pageServices } from '@/services/registry';
import { Provider } from 'react-redux';
import { HistoryCard } from '@/components/history/HistoryCard';
import { createAppStore } from '@/store';
import { ClipboardPreviewInfo } from './ClipboardPreview';
import { FilePreview } from './renderers';

beforeAll(() => i18n.changeLanguage('en-US'));

describe('a file preview whose resource is a picture', () => {
  let fetched: string[];
  beforeEach(() => {
    fetched = [];
    vi.spyOn(pageServices().imageCache, 'objectUrl').mockImplementation(async (path) => {
      fetched.push(path);
      return `blob:${path}`;
    });
  });

  const fileItem = (names: string[]): { item: DisplayClipboardItem; file: ClipboardFileItem } => {
    const file: ClipboardFileItem = { file_names: names, file_sizes: names.map(() => -1) };
    return { item: { id: 'f-1', type: 'file', content: file, activeTime: 1 }, file };
  };
  const picture = (sizeBytes: number): ClipboardPreviewData => ({
    entryId: 'f-1',
    contentType: 'image',
    sizeBytes,
    imageBlobPath: '/clipboard/blobs/f-1',
    requiresExplicitLoad: sizeBytes > 8 * 1024 * 1024,
  });

  it.each([
    ['one picture', ['photo.png']],
    ["the grid's first cell", ['a.png', 'b.jpg']],
  ])('over 8 MiB waits for "Load image" (%s)', async (_name, names) => {
    const { item, file } = fileItem(names);
    render(
      <FilePreview
        item={item}
        file={file}
        preview={picture(9 * 1024 * 1024)}
        status={undefined}
        reason={null}
        transfer={undefined}
      />,
    );
    await act(async () => undefined);
    expect(screen.getByTestId('large-image')).toBeInTheDocument();
    expect(fetched).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: 'Load image' }));
    await act(async () => undefined);
    expect(fetched).toEqual(['/clipboard/blobs/f-1']);
    expect(screen.queryByTestId('large-image')).toBeNull();
    expect(screen.getByRole('img', { name: names[0] })).toHaveAttribute('src', 'blob:/clipboard/blobs/f-1');
  });

  it('up to 8 MiB shows at once', async () => {
    const { item, file } = fileItem(['photo.png']);
    render(
      <FilePreview
        item={item}
        file={file}
        preview={picture(8 * 1024 * 1024)}
        status={undefined}
        reason={null}
        transfer={undefined}
      />,
    );
    await act(async () => undefined);
    expect(fetched).toEqual(['/clipboard/blobs/f-1']);
    expect(screen.queryByTestId('large-image')).toBeNull();
  });
});

describe('character counts', () => {
  it.each([
    ['plain', 'hello', 5],
    ['an emoji', 'ok 👍', 4],
    ['a flag (two code points)', '🇵🇹', 2],
    ['a lone surrogate', '\ud800x', 2],
    ['Chinese', '剪贴板', 3],
  ])('%s', (_name, text, count) => {
    expect(countCodePoints(text)).toBe(count);
    expect(countCodePoints(text)).toBe(Array.from(text).length);
  });

  // A live entry carries no count of the daemon's: its text is counted here.
  const live: DisplayClipboardItem = {
    id: 't-1',
    type: 'text',
    content: { display_text: `${'a'.repeat(29)} 😀`, has_detail: false, size: 0 },
    activeTime: 1,
  };

  it('the information line counts a live entry as the daemon does', () => {
    render(<ClipboardPreviewInfo item={live} preview={null} imageDimensions={null} delivery={null} />);
    expect(screen.getByTestId('preview-info')).toHaveTextContent('31 chars');
  });

  // A text longer than its 200-character preview.
  const cut = `${'b'.repeat(199)} `;
  const long = (content: Partial<ClipboardTextItem>): DisplayClipboardItem => ({
    ...live,
    content: { display_text: cut, has_detail: true, size: 2 * 1024 * 1024, ...content },
  });

  it.each([
    ['a live entry, counted as the daemon does', live, '31 chars'],
    ['a long entry, by its own count', long({ char_count: 1_048_576 }), '1048576 chars'],
    ['a long entry without a count, by its size, not its preview', long({}), '2.00 MB'],
  ])('the card shows %s', (_name, item, label) => {
    const noop = () => undefined;
    render(
      <Provider store={createAppStore()}>
        <HistoryCard
          item={item}
          onCopy={noop}
          onToggleFavorite={noop}
          onDelete={noop}
          onClick={noop}
          onHoverChange={noop}
        />
      </Provider>,
    );
    expect(screen.getByText(label)).toBeInTheDocument();
    expect(screen.queryByText('200 chars')).toBeNull();
  });
});
