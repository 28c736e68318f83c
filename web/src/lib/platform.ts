import { useMemo } from 'react';
import { isShellWebview } from './ipc';

export interface PlatformInfo {
  isWindows: boolean;
  isMac: boolean;
  isLinux: boolean;
  isShellWebview: boolean;
}

export interface PlatformProbe {
  userAgent: string;
  platform: string;
  frameworkPlatform?: string;
  shellWebview: boolean;
}

function currentProbe(): PlatformProbe {
  const nav = typeof navigator !== 'undefined' ? navigator : undefined;
  const uaData = (nav as unknown as { userAgentData?: { platform?: string } } | undefined)?.userAgentData;
  // A foreign host could expose its own platform name; the shell injects none.
  const framework = (globalThis as unknown as { __ZQ_FRAMEWORK__?: { platform?: unknown } }).__ZQ_FRAMEWORK__;
  return {
    userAgent: nav?.userAgent ?? '',
    platform: uaData?.platform || nav?.platform || '',
    frameworkPlatform: typeof framework?.platform === 'string' ? framework.platform : undefined,
    shellWebview: isShellWebview(),
  };
}

export function detectPlatformInfo(probe: PlatformProbe = currentProbe()): PlatformInfo {
  const ua = probe.userAgent.toLowerCase();
  const platform = probe.platform.toLowerCase();
  const framework = probe.frameworkPlatform?.toLowerCase();
  return {
    isWindows: ua.includes('windows') || platform.includes('win') || framework === 'windows',
    isMac:
      ua.includes('macintosh') || ua.includes('mac os') || platform.includes('mac') || framework === 'macos',
    isLinux:
      !ua.includes('android') &&
      (ua.includes('linux') ||
        platform.includes('linux') ||
        platform.includes('x11') ||
        framework === 'linux'),
    isShellWebview: probe.shellWebview,
  };
}

export function platformName(info: PlatformInfo): 'linux' | 'windows' | 'macos' | 'unknown' {
  if (info.isLinux) return 'linux';
  if (info.isWindows) return 'windows';
  if (info.isMac) return 'macos';
  return 'unknown';
}

export function applyPlatformEffectPreferences(
  element: HTMLElement = document.documentElement,
  info: PlatformInfo = detectPlatformInfo(),
): void {
  element.dataset.zqPlatform = platformName(info);
}

export function usePlatform(): PlatformInfo {
  return useMemo(() => detectPlatformInfo(), []);
}
