import { useCallback, useEffect, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { HexColorPicker } from 'react-colorful';
import { ChevronDown, Minus, Plus, RotateCcw } from 'lucide-react';
import {
  Button,
  Collapsible,
  CollapsibleContent,
  CollapsibleTrigger,
  Input,
  Popover,
  PopoverContent,
  PopoverTrigger,
} from '@/components/ui/primitives';
import { Select } from '@/components/ui/select';
import { Switch } from '@/components/ui/Switch';
import { useSetting } from '@/contexts/SettingContext';
import type { GeneralSettings } from '@/contexts/setting-types';
import { useOmarchyTheme } from '@/hooks/useOmarchyTheme';
import { cn } from '@/lib/cn';
import {
  getEffectiveTokenValue,
  getThemePreviewDots,
  hexToOklch,
  isCompleteHex,
  oklchToHexSafe,
  OVERRIDABLE_TOKENS,
  overridesFor,
  presetNameFor,
  setTransitionOrigin,
  THEME_PRESETS,
  type OverridableToken,
  type ThemeMode,
} from '@/lib/theme';
import {
  readStoredUiScale,
  setUiScale,
  nextUiScale,
  subscribeUiScaleChanges,
  UI_SCALE_MAX,
  UI_SCALE_MIN,
  UI_SCALE_OPTIONS,
} from '@/lib/interface-scale';
import { useWindowFrame, type WindowFramePreference } from '@/lib/window-frame';
import { createLogger } from '@/lib/logger';
import { SettingGroup } from './SettingGroup';
import { SettingRow } from './SettingRow';
import { SmoothModeSetting } from './SmoothModeSetting';

const log = createLogger('appearance');

/** A control's own save: disabled while it runs, a failure text under it afterwards. */
function useControlSave(): {
  saving: boolean;
  failed: boolean;
  run(failureLog: string, action: () => Promise<unknown>): void;
} {
  const [saving, setSaving] = useState(false);
  const [failed, setFailed] = useState(false);
  const run = useCallback((failureLog: string, action: () => Promise<unknown>) => {
    setSaving(true);
    setFailed(false);
    action()
      .catch((error: unknown) => {
        log.error({ error: error instanceof Error ? error.message : String(error) }, failureLog);
        setFailed(true);
      })
      .finally(() => setSaving(false));
  }, []);
  return { saving, failed, run };
}

function SaveFailed({ shown }: { shown: boolean }) {
  const { t } = useTranslation();
  if (!shown) return null;
  return (
    <p role="alert" className="text-ui-caption text-destructive-text" data-testid="appearance-save-failed">
      {t('appearanceLayout.saveFailed')}
    </p>
  );
}

/** Locked while the desktop theme decides: not clickable, not focusable, faded. */
function Lockable({ locked, children }: { locked: boolean; children: ReactNode }) {
  return (
    <div
      className={cn(locked && 'pointer-events-none opacity-60')}
      inert={locked}
      aria-disabled={locked || undefined}
    >
      {children}
    </div>
  );
}

const recordOrigin = (event: MouseEvent) => setTransitionOrigin(event.clientX, event.clientY);

function Miniature({ general, mode }: { general: GeneralSettings | undefined; mode: ThemeMode }) {
  const preset = presetNameFor(general, mode);
  const overrides = overridesFor(general, mode);
  const color = (token: 'background' | 'foreground' | 'primary' | 'border' | 'muted' | 'sidebar') =>
    getEffectiveTokenValue(preset, mode, token, overrides);
  return (
    <div className="absolute inset-0 flex" style={{ background: color('background') }}>
      <div
        className="h-full w-1/3"
        style={{ background: color('sidebar'), borderRight: `1px solid ${color('border')}` }}
      />
      <div className="flex flex-1 flex-col gap-1 p-1.5">
        <div className="h-1.5 w-3/4 rounded-full" style={{ background: color('foreground') }} />
        <div className="h-1.5 w-1/2 rounded-full" style={{ background: color('muted') }} />
        <div className="mt-auto h-2.5 w-1/3 rounded" style={{ background: color('primary') }} />
      </div>
    </div>
  );
}

const THEMES = ['system', 'light', 'dark'] as const;
type ThemeChoiceValue = (typeof THEMES)[number];

function ThemeChoice({ general, locked }: { general: GeneralSettings | undefined; locked: boolean }) {
  const { t } = useTranslation();
  const { updateGeneralSetting } = useSetting();
  const save = useControlSave();
  const current: ThemeChoiceValue =
    general?.theme === 'light' || general?.theme === 'dark' ? general.theme : 'system';
  const labels: Record<ThemeChoiceValue, string> = {
    system: t('settings.sections.appearance.themePreview.followSystem'),
    light: t('settings.sections.appearance.themePreview.lightLabel'),
    dark: t('settings.sections.appearance.themePreview.darkLabel'),
  };
  return (
    <div className="flex flex-col gap-2 py-3">
      <span className="text-ui-body font-medium">{t('appearanceLayout.theme')}</span>
      <div role="radiogroup" aria-label={t('appearanceLayout.theme')} className="flex flex-wrap gap-3">
        {THEMES.map((value) => (
          <button
            key={value}
            type="button"
            role="radio"
            aria-checked={current === value}
            disabled={save.saving || locked}
            data-testid={`theme-choice-${value}`}
            onClick={(event) => {
              recordOrigin(event);
              if (value !== current)
                save.run('Failed to change theme', () => updateGeneralSetting({ theme: value }));
            }}
            className="group flex flex-col items-center gap-1.5 disabled:cursor-default"
          >
            <span
              className={cn(
                'relative block h-16 w-24 overflow-hidden rounded-lg border-2',
                current === value ? 'border-primary' : 'border-transparent ring-1 ring-[var(--border)]',
              )}
            >
              <Miniature general={general} mode={value === 'dark' ? 'dark' : 'light'} />
              {value === 'system' && (
                <span className="absolute inset-y-0 right-0 w-1/2 overflow-hidden">
                  <span className="absolute inset-y-0 right-0 w-24">
                    <Miniature general={general} mode="dark" />
                  </span>
                </span>
              )}
            </span>
            <span className="text-ui-caption">{labels[value]}</span>
          </button>
        ))}
      </div>
      <p className="text-ui-caption text-muted-foreground">{t(`appearanceLayout.themeHelp.${current}`)}</p>
      <SaveFailed shown={save.failed} />
    </div>
  );
}

const capitalized = (name: string) => name.charAt(0).toUpperCase() + name.slice(1);

function PaletteRow({ general, mode }: { general: GeneralSettings | undefined; mode: ThemeMode }) {
  const { t } = useTranslation();
  const { updateGeneralSetting } = useSetting();
  const save = useControlSave();
  const value = presetNameFor(general, mode);
  const label = t(mode === 'light' ? 'appearanceLayout.lightPalette' : 'appearanceLayout.darkPalette');
  return (
    <SettingRow label={label} description={<SaveFailed shown={save.failed} />}>
      <div onPointerDownCapture={recordOrigin} data-testid={`palette-${mode}`}>
        <Select
          value={value}
          ariaLabel={label}
          className="min-w-44"
          onValueChange={(name) => {
            const patch =
              mode === 'light'
                ? { themeColorLight: name, themeColor: null }
                : { themeColorDark: name, themeColor: null };
            save.run('Failed to change palette', () => updateGeneralSetting(patch));
          }}
          options={THEME_PRESETS.map((preset) => ({
            value: preset.name,
            label: (
              <span className="flex items-center gap-2">
                <span className="flex -space-x-1">
                  {getThemePreviewDots(preset.name, mode)
                    .slice(0, 3)
                    .map((dot, index) => (
                      <span
                        key={index}
                        className="ring-background size-3 rounded-full ring-1"
                        style={{ background: dot }}
                      />
                    ))}
                </span>
                {capitalized(preset.name)}
              </span>
            ),
          }))}
        />
      </div>
    </SettingRow>
  );
}

const TOKEN_LABEL: Record<OverridableToken, string> = {
  primary: 'accent',
  background: 'background',
  foreground: 'foreground',
  border: 'border',
};

/** Calls `onGone` when it unmounts: placed beside a field, it tells when the field went away. */
function HexFieldPresence({ onGone }: { onGone: () => void }) {
  useEffect(() => onGone, [onGone]);
  return null;
}

function TokenRow({
  general,
  mode,
  token,
}: {
  general: GeneralSettings | undefined;
  mode: ThemeMode;
  token: OverridableToken;
}) {
  const { t } = useTranslation();
  const { updateGeneralSetting } = useSetting();
  const save = useControlSave();
  const overrides = overridesFor(general, mode) ?? {};
  const effective = getEffectiveTokenValue(presetNameFor(general, mode), mode, token, overrides);
  const hex = oklchToHexSafe(effective);
  const [text, setText] = useState(hex);
  // While the user types, the field holds their keys: a save made at "#abc" must not turn the
  // text into "#aabbcc" under the next key. It shows the saved colour again once they leave it.
  const typing = useRef(false);
  useEffect(() => {
    if (!typing.current) setText(hex);
  }, [hex]);
  const latestHex = useRef(hex);
  latestHex.current = hex;
  // The field leaves with its popover. WebKitGTK removes it on Escape without a blur, so leaving
  // is also when the typing ends: a later reset or palette change must reach the text.
  const fieldGone = useCallback(() => {
    typing.current = false;
    setText(latestHex.current);
  }, []);
  const field = mode === 'light' ? 'themeOverridesLight' : 'themeOverridesDark';
  const label = t(`settings.sections.appearance.${mode}Theme.${TOKEN_LABEL[token]}`);
  const hasOverride = typeof overrides[token] === 'string' && (overrides[token] as string).length > 0;

  // Dragging in the picker edits many times a second: one save runs at a time and the newest
  // edit made meanwhile follows it, so the last colour always lands and nothing piles up.
  const latestOverrides = useRef(overrides);
  latestOverrides.current = overrides;
  const inFlight = useRef(false);
  const queued = useRef<string | null>(null);
  const saveHex = (value: string) => {
    if (!isCompleteHex(value)) return;
    if (inFlight.current) {
      queued.current = value;
      return;
    }
    inFlight.current = true;
    const run = (hex: string) =>
      save.run('Failed to save custom color', () =>
        updateGeneralSetting({ [field]: { ...latestOverrides.current, [token]: hexToOklch(hex) } }).finally(
          () => {
            const next = queued.current;
            queued.current = null;
            if (next) run(next);
            else inFlight.current = false;
          },
        ),
      );
    run(value);
  };
  const reset = () => {
    const next = { ...overrides };
    delete next[token];
    save.run('Failed to save custom color', () => updateGeneralSetting({ [field]: next }));
  };
  const resetLabel = `${label}: ${t('settings.sections.appearance.tokenPicker.reset')}`;
  return (
    <div className="flex flex-col gap-1 py-2" data-testid={`token-${mode}-${token}`}>
      <div className="flex items-center justify-between gap-3">
        <span className="text-ui-body">{label}</span>
        <div className="flex items-center gap-2">
          <Popover>
            <PopoverTrigger asChild>
              <button
                type="button"
                className="flex items-center gap-2 rounded-lg border px-2 py-1"
                aria-label={label}
              >
                <span className="size-4 rounded border" style={{ background: effective }} />
                <span className="text-ui-caption font-mono">{hex}</span>
              </button>
            </PopoverTrigger>
            <PopoverContent className="flex w-56 flex-col gap-2">
              <HexColorPicker color={hex} onChange={saveHex} />
              <HexFieldPresence onGone={fieldGone} />
              <Input
                value={text}
                aria-label={t('settings.sections.appearance.tokenPicker.hexInputLabel')}
                onFocus={() => {
                  typing.current = true;
                }}
                onBlur={() => {
                  typing.current = false;
                  setText(hex);
                }}
                onChange={(event) => {
                  setText(event.target.value);
                  saveHex(event.target.value.trim());
                }}
                className="font-mono"
              />
            </PopoverContent>
          </Popover>
          <Button
            variant="ghost"
            size="icon-sm"
            title={resetLabel}
            aria-label={resetLabel}
            disabled={!hasOverride || save.saving}
            onClick={reset}
          >
            <RotateCcw className="size-4" aria-hidden />
          </Button>
        </div>
      </div>
      <SaveFailed shown={save.failed} />
    </div>
  );
}

function CustomColors({ general }: { general: GeneralSettings | undefined }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <Collapsible open={open} onOpenChange={setOpen} className="py-3">
      <CollapsibleTrigger className="text-ui-body flex w-full items-center justify-between font-medium">
        {t('appearanceLayout.customColors')}
        <ChevronDown className={cn('size-4 transition-transform', open && 'rotate-180')} aria-hidden />
      </CollapsibleTrigger>
      <CollapsibleContent className="grid gap-6 pt-2 sm:grid-cols-2">
        {(['light', 'dark'] as const).map((mode) => (
          <div key={mode} className="flex flex-col">
            <span className="text-ui-caption text-muted-foreground">
              {t(mode === 'light' ? 'appearanceLayout.lightPalette' : 'appearanceLayout.darkPalette')}
            </span>
            {OVERRIDABLE_TOKENS.map((token) => (
              <TokenRow key={token} general={general} mode={mode} token={token} />
            ))}
          </div>
        ))}
      </CollapsibleContent>
    </Collapsible>
  );
}

const percent = (scale: number) => `${Math.round(scale * 100)}%`;

function InterfaceScaleRow() {
  const { t } = useTranslation();
  const [scale, setScale] = useState(readStoredUiScale);
  useEffect(() => subscribeUiScaleChanges(setScale), []);
  const options = UI_SCALE_OPTIONS.map((value) => ({ value: String(value), label: percent(value) }));
  const isStep = UI_SCALE_OPTIONS.some((value) => Math.abs(value - scale) < 1e-6);
  if (!isStep) options.push({ value: String(scale), label: percent(scale) });
  return (
    <SettingRow
      label={t('settings.sections.appearance.zoom.title')}
      description={t('appearanceLayout.scaleHelp')}
    >
      <Button
        variant="outline"
        size="icon-sm"
        aria-label={t('appearanceLayout.zoomOut')}
        title={t('appearanceLayout.zoomOut')}
        disabled={scale <= UI_SCALE_MIN}
        onClick={() => setUiScale(nextUiScale(scale, 'out'))}
      >
        <Minus className="size-4" aria-hidden />
      </Button>
      <Select
        value={String(scale)}
        ariaLabel={t('settings.sections.appearance.zoom.title')}
        onValueChange={(value) => setUiScale(Number(value))}
        options={options}
        className="min-w-24"
      />
      <Button
        variant="outline"
        size="icon-sm"
        aria-label={t('appearanceLayout.zoomIn')}
        title={t('appearanceLayout.zoomIn')}
        disabled={scale >= UI_SCALE_MAX}
        onClick={() => setUiScale(nextUiScale(scale, 'in'))}
      >
        <Plus className="size-4" aria-hidden />
      </Button>
      <Button variant="ghost" size="sm" disabled={Math.abs(scale - 1) < 1e-6} onClick={() => setUiScale(1)}>
        {t('settings.sections.appearance.zoom.reset')}
      </Button>
    </SettingRow>
  );
}

const FRAMES: readonly WindowFramePreference[] = ['auto', 'custom', 'system', 'none'];

function WindowFrameRow() {
  const { t } = useTranslation();
  const { mode, windowFramePreference, setWindowFramePreference } = useWindowFrame();
  const save = useControlSave();
  if (!mode.canChooseSystemFrame) return null;
  const key = 'settings.sections.appearance.windowFrame';
  return (
    <SettingRow
      label={t(`${key}.title`)}
      description={
        <>
          {t(`${key}.description`)}
          <SaveFailed shown={save.failed} />
        </>
      }
    >
      <Select
        value={windowFramePreference}
        ariaLabel={t(`${key}.title`)}
        onValueChange={(value) =>
          save.run('Failed to change window frame', () =>
            setWindowFramePreference(value as WindowFramePreference),
          )
        }
        options={FRAMES.map((value) => ({ value, label: t(`${key}.${value}`) }))}
        className="min-w-40"
      />
    </SettingRow>
  );
}

/** Theme, colours, visual effects and display of this window. */
export function AppearanceSection() {
  const { t } = useTranslation();
  const { setting } = useSetting();
  const general = setting?.general;
  const omarchy = useOmarchyTheme();
  const locked = omarchy.available && omarchy.enabled;
  return (
    <div className="flex flex-col gap-6" data-testid="appearance-section">
      {omarchy.available && (
        <SettingGroup>
          <SettingRow
            label={t('omarchyTheme.title')}
            description={
              <>
                {t('omarchyTheme.description')}
                <SaveFailed shown={omarchy.failed} />
              </>
            }
          >
            <Switch
              checked={omarchy.enabled}
              disabled={omarchy.saving}
              aria-label={t('omarchyTheme.title')}
              onCheckedChange={(next) => void omarchy.setEnabled(next)}
            />
          </SettingRow>
        </SettingGroup>
      )}
      <Lockable locked={locked}>
        <SettingGroup>
          <ThemeChoice general={general} locked={locked} />
        </SettingGroup>
      </Lockable>
      <Lockable locked={locked}>
        <SettingGroup title={t('appearanceLayout.palette')}>
          <PaletteRow general={general} mode="light" />
          <PaletteRow general={general} mode="dark" />
          <CustomColors general={general} />
        </SettingGroup>
      </Lockable>
      <SettingGroup>
        <SmoothModeSetting />
      </SettingGroup>
      <SettingGroup>
        <InterfaceScaleRow />
        <WindowFrameRow />
      </SettingGroup>
    </div>
  );
}
