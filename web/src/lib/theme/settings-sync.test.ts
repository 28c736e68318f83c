import { describe, expect, it, vi } from 'vitest';
import type { Settings } from '@/contexts/setting-types';
import type { WindowThemeController } from './controller';
import { startThemeSettingsSync, type ThemeSyncDeps } from './settings-sync';

function deps(read: () => Promise<Settings>) {
  let emit: (payload: unknown) => void = () => undefined;
  const languages: (string | null | undefined)[] = [];
  const controller = { setGeneral: vi.fn(), dispose: vi.fn() } as unknown as WindowThemeController;
  const given: ThemeSyncDeps = {
    createController: () => controller,
    subscribeSettingsChanged: async (handler) => {
      emit = handler;
      return () => undefined;
    },
    readSettings: read,
    applyLanguage: async (language) => void languages.push(language),
  };
  return { given, languages, emit: (settings: unknown) => emit({ settingJson: JSON.stringify(settings) }) };
}

describe('settings followed by a window without a settings store', () => {
  it('applies the language of the read record and of every later change, never before one arrived', async () => {
    const rig = deps(async () => ({ general: { language: 'ja-JP' } }) as Settings);
    const sync = startThemeSettingsSync(rig.given);
    await Promise.resolve();
    expect(rig.languages).toEqual([]);
    sync.readWhenPossible();
    await vi.waitFor(() => expect(rig.languages).toEqual(['ja-JP']));
    rig.emit({ general: { language: 'pt-BR' } });
    rig.emit({ general: {} });
    expect(rig.languages).toEqual(['ja-JP', 'pt-BR', undefined]);
    sync.stop();
    rig.emit({ general: { language: 'ru-RU' } });
    expect(rig.languages).toHaveLength(3);
  });

  it('lets a change that came first stand over a read that answers later', async () => {
    let answer: (settings: Settings) => void = () => undefined;
    const rig = deps(() => new Promise<Settings>((resolve) => (answer = resolve)));
    const sync = startThemeSettingsSync(rig.given);
    await Promise.resolve();
    sync.readWhenPossible();
    rig.emit({ general: { language: 'zh-TW' } });
    answer({ general: { language: 'en-US' } } as Settings);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(rig.languages).toEqual(['zh-TW']);
    sync.stop();
  });
});
