import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '@/i18n';
import { toastStore } from '@/components/ui/toast-store';
import { pageServices } from '@/services/registry';
import { useCopyToClipboard } from './useCopyToClipboard';

const toasts = () => toastStore.getSnapshot().map((entry) => String(entry.title));
let writeText: ReturnType<typeof vi.fn>;

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  vi.useFakeTimers();
  writeText = vi.fn(async () => undefined);
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('useCopyToClipboard', () => {
  it('writes the text, plays the success cue and shows copied for the reset time, restarting on every copy', async () => {
    const play = vi.spyOn(pageServices().uiSound, 'play').mockImplementation(() => {});
    const { result } = renderHook(() => useCopyToClipboard());
    await act(async () => expect(await result.current.copy('peer-1')).toBe(true));
    expect(writeText).toHaveBeenCalledWith('peer-1');
    expect(play).toHaveBeenCalledWith('success');
    expect(result.current.copied).toBe(true);
    act(() => vi.advanceTimersByTime(1000));
    await act(async () => void (await result.current.copy('peer-2')));
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current.copied).toBe(true);
    act(() => vi.advanceTimersByTime(500));
    expect(result.current.copied).toBe(false);
  });

  it('takes its own reset time', async () => {
    vi.spyOn(pageServices().uiSound, 'play').mockImplementation(() => {});
    const { result } = renderHook(() => useCopyToClipboard(300));
    await act(async () => void (await result.current.copy('x')));
    act(() => vi.advanceTimersByTime(300));
    expect(result.current.copied).toBe(false);
  });

  it('a refused write shows the error toast, plays nothing and resolves false', async () => {
    const play = vi.spyOn(pageServices().uiSound, 'play').mockImplementation(() => {});
    writeText.mockRejectedValueOnce(new Error('NotAllowedError'));
    const { result } = renderHook(() => useCopyToClipboard());
    await act(async () => expect(await result.current.copy('secret-id')).toBe(false));
    expect(result.current.copied).toBe(false);
    expect(play).not.toHaveBeenCalled();
    expect(toasts()).toContain('Failed to copy to clipboard');
  });

  it('leaves no timer behind when the control goes away', async () => {
    vi.spyOn(pageServices().uiSound, 'play').mockImplementation(() => {});
    const { result, unmount } = renderHook(() => useCopyToClipboard());
    await act(async () => void (await result.current.copy('x')));
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
