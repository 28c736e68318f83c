import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyPlatformEffectPreferences, detectPlatformInfo, type PlatformInfo } from './platform';
import {
  readWindowFramePreference,
  resolveWindowFrameMode,
  setStoredWindowFramePreference,
  subscribeWindowFrameChanges,
  WINDOW_FRAME_STORAGE_KEY,
} from './window-frame';

const windows: PlatformInfo = { isWindows: true, isMac: false, isLinux: false, isShellWebview: true };
const linux: PlatformInfo = { ...windows, isWindows: false, isLinux: true };
const mac: PlatformInfo = { ...windows, isWindows: false, isMac: true };
const browser: PlatformInfo = { ...windows, isShellWebview: false };

beforeEach(() => window.localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('platform detection', () => {
  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'Linux x86_64', 'linux'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Win32', 'windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'MacIntel', 'macos'],
    ['Mozilla/5.0 (Linux; Android 14)', 'Linux armv8l', 'unknown'],
  ])('%s on %s is %s', (userAgent, platform, name) => {
    const info = detectPlatformInfo({ userAgent, platform, shellWebview: false });
    const element = document.createElement('html');
    applyPlatformEffectPreferences(element, info);
    expect(element.dataset.zqPlatform).toBe(name);
  });
});

describe('stored frame preference', () => {
  it.each([
    ['true', 'system'],
    ['false', 'custom'],
    ['none', 'none'],
    ['custom', 'custom'],
    ['bogus', 'auto'],
    [null, 'auto'],
  ])('%s reads as %s', (stored, preference) => {
    if (stored !== null) window.localStorage.setItem(WINDOW_FRAME_STORAGE_KEY, stored);
    expect(readWindowFramePreference()).toBe(preference);
  });

  it('falls back to memory when storage fails, and notifies subscribers', () => {
    const listener = vi.fn();
    const unsubscribe = subscribeWindowFrameChanges(listener);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    setStoredWindowFramePreference('system');
    expect(readWindowFramePreference()).toBe('system');
    expect(listener).toHaveBeenCalledTimes(1);
    vi.restoreAllMocks();
    setStoredWindowFramePreference('custom');
    expect(readWindowFramePreference()).toBe('custom');
    window.dispatchEvent(new StorageEvent('storage', { key: WINDOW_FRAME_STORAGE_KEY }));
    window.dispatchEvent(new StorageEvent('storage', { key: 'other' }));
    expect(listener).toHaveBeenCalledTimes(3);
    unsubscribe();
  });
});

describe('resolveWindowFrameMode', () => {
  it.each([
    ['Windows auto: own frame and controls', windows, 'auto', false, [false, true, true, true, true]],
    ['Windows system', windows, 'system', false, [true, true, false, false, false]],
    ['Windows none: nothing drawn', windows, 'none', false, [false, true, false, false, false]],
    ['Linux auto with hint none', linux, 'auto', true, [false, true, false, false, false]],
    ['Linux auto without hint', linux, 'auto', false, [false, true, true, true, true]],
    ['macOS: always own title bar, no choice', mac, 'system', false, [false, false, true, false, true]],
    ['plain browser: title bar, no controls', browser, 'custom', false, [false, false, true, false, false]],
  ] as const)('%s', (_name, platform, preference, hintNone, expected) => {
    const mode = resolveWindowFrameMode(platform, preference, hintNone);
    expect([
      mode.useSystemWindowFrame,
      mode.canChooseSystemFrame,
      mode.hasCustomTitleBar,
      mode.hasCustomWindowControls,
      mode.searchInTitleBar,
    ]).toEqual(expected);
  });
});
