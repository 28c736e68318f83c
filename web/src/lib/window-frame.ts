import { useCallback, useEffect, useState } from 'react';
import { currentWindow } from './ipc';
import { createLogger } from './logger';
import { detectPlatformInfo, type PlatformInfo } from './platform';

const log = createLogger('window-frame');

export type WindowFramePreference = 'auto' | 'custom' | 'system' | 'none';
export const WINDOW_FRAME_STORAGE_KEY = 'morvessa.useSystemWindowFrame';
export const WINDOW_FRAME_CHANGED_EVENT = 'morvessa:window-frame-changed';

export interface WindowFrameMode {
  useSystemWindowFrame: boolean;
  canChooseSystemFrame: boolean;
  hasCustomTitleBar: boolean;
  hasCustomWindowControls: boolean;
  searchInTitleBar: boolean;
}

// Used when local storage cannot be read or written, for the life of this page.
let memoryPreference: WindowFramePreference | null = null;

function parsePreference(raw: string | null): WindowFramePreference {
  switch (raw) {
    case 'true':
      return 'system';
    case 'false':
      return 'custom';
    case 'auto':
    case 'custom':
    case 'system':
    case 'none':
      return raw;
    default:
      return 'auto';
  }
}

export function readWindowFramePreference(): WindowFramePreference {
  if (memoryPreference !== null) return memoryPreference;
  try {
    return parsePreference(window.localStorage.getItem(WINDOW_FRAME_STORAGE_KEY));
  } catch {
    return 'auto';
  }
}

export function setStoredWindowFramePreference(preference: WindowFramePreference): void {
  try {
    window.localStorage.setItem(WINDOW_FRAME_STORAGE_KEY, preference);
    memoryPreference = null;
  } catch {
    memoryPreference = preference;
  }
  window.dispatchEvent(new Event(WINDOW_FRAME_CHANGED_EVENT));
}

export function subscribeWindowFrameChanges(listener: () => void): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === WINDOW_FRAME_STORAGE_KEY) listener();
  };
  window.addEventListener(WINDOW_FRAME_CHANGED_EVENT, listener);
  window.addEventListener('storage', onStorage);
  return () => {
    window.removeEventListener(WINDOW_FRAME_CHANGED_EVENT, listener);
    window.removeEventListener('storage', onStorage);
  };
}

function frameDefaultHintIsNone(): boolean {
  return typeof window !== 'undefined' && window.__ZQ_WINDOW_FRAME_DEFAULT__ === 'none';
}

export function resolveWindowFrameMode(
  platform: PlatformInfo,
  preference: WindowFramePreference,
  prefersNoTitleBar: boolean = frameDefaultHintIsNone(),
): WindowFrameMode {
  const canChoose =
    platform.isShellWebview && (platform.isWindows || platform.isLinux) && !isMacFirst(platform);
  const selected: WindowFramePreference =
    preference === 'auto' ? (platform.isLinux && prefersNoTitleBar ? 'none' : 'custom') : preference;
  const useSystem = canChoose && selected === 'system';
  const ownFrame = canChoose && selected === 'custom';
  const mac = isMacFirst(platform);
  return {
    useSystemWindowFrame: useSystem,
    canChooseSystemFrame: canChoose,
    hasCustomTitleBar: mac || !platform.isShellWebview || ownFrame,
    hasCustomWindowControls: ownFrame,
    searchInTitleBar: mac || ownFrame,
  };
}

// The flags can overlap (a Mac user agent never reads as Windows or Linux in practice); the
// frame decision treats a platform as macOS only when it is not also Windows or Linux.
function isMacFirst(platform: PlatformInfo): boolean {
  return platform.isMac && !platform.isWindows && !platform.isLinux;
}

export async function initializeWindowFrame(): Promise<void> {
  try {
    const mode = resolveWindowFrameMode(detectPlatformInfo(), readWindowFramePreference());
    if (mode.canChooseSystemFrame) await currentWindow().setDecorations(mode.useSystemWindowFrame);
  } catch (error) {
    log.error({ error: String(error) }, 'Failed to initialize window frame');
  }
}

export function useWindowFrame(): {
  mode: WindowFrameMode;
  windowFramePreference: WindowFramePreference;
  setWindowFramePreference: (preference: WindowFramePreference) => Promise<void>;
} {
  const [preference, setPreference] = useState(readWindowFramePreference);
  useEffect(() => subscribeWindowFrameChanges(() => setPreference(readWindowFramePreference())), []);
  const platform = detectPlatformInfo();
  const mode = resolveWindowFrameMode(platform, preference);
  const setWindowFramePreference = useCallback(async (next: WindowFramePreference) => {
    const info = detectPlatformInfo();
    const nextMode = resolveWindowFrameMode(info, next);
    if (!nextMode.canChooseSystemFrame) return;
    await currentWindow().setDecorations(nextMode.useSystemWindowFrame);
    setStoredWindowFramePreference(next);
  }, []);
  return { mode, windowFramePreference: preference, setWindowFramePreference };
}
