/**
 * The network category. Every option here is read by the daemon only when it starts, so changes
 * are batched (500 ms after the last one), saved together, and followed by a restart notice.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CustomRelayMutationError } from '@/api/daemon/settings';
import { Button } from '@/components/ui/primitives';
import { Select } from '@/components/ui/select';
import { Switch } from '@/components/ui/Switch';
import { useSettingSelector, useSettingStore } from '@/contexts/SettingContext';
import type { CustomRelayMutation } from '@/contexts/setting-store';
import type { CongestionController, NetworkSettings } from '@/contexts/setting-types';
import { commands } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { CustomRelayUrlsField } from './CustomRelayUrlsField';
import { AllowOverlayAddrsDisclosure, LanOnlyDisclosure } from './NetworkDisclosures';
import type { LocalText } from './relay-probe';
import { RestartBanner } from './RestartBanner';
import { SettingGroup } from './SettingGroup';
import { SettingRow } from './SettingRow';
import { SettingsLoadError } from './SettingsLoadError';
import { ShownRelayError, type RelayEditorOptions } from './useRelayEditor';

const log = createLogger('settings-network');

const BASE = 'settings.sections.network.';
export const NETWORK_SAVE_DEBOUNCE_MS = 500;
export const NETWORK_ERROR_VISIBLE_MS = 5000;

type SwitchFields = Pick<
  NetworkSettings,
  'allowRelayFallback' | 'allowOverlayNetworkAddrs' | 'congestionController'
>;

const RELAY_REJECTION_KEYS: Record<CustomRelayMutationError['kind'], string> = {
  invalidUrl: 'invalidUrl',
  duplicate: 'duplicateUrl',
  notFound: 'notFound',
  credentialDeleteRequiresSeparateStep: 'deleteCredentialAfterAddress',
};

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function NetworkSection({ probe }: { probe?: RelayEditorOptions['probe'] }) {
  const { t } = useTranslation();
  const error = useSettingSelector((state) => state.loadError);
  if (error) return <SettingsLoadError label={t(`${BASE}loadError`)} error={error} />;
  return <NetworkSettingsView probe={probe} />;
}

function NetworkSettingsView({ probe }: { probe?: RelayEditorOptions['probe'] }) {
  const { t } = useTranslation();
  const store = useSettingStore();
  const network = useSettingSelector((state) => state.setting?.network);
  const relays = useSettingSelector((state) => state.customRelays);
  const relayLoading = useSettingSelector((state) => state.relayLoading);
  const relayError = useSettingSelector((state) => state.relayError);

  const [override, setOverride] = useState<SwitchFields | null>(null);
  const [pending, setPending] = useState(false);
  const [restarting, setRestarting] = useState(false);
  const [restartError, setRestartError] = useState<string | null>(null);
  const [saveError, setSaveErrorState] = useState<LocalText | null>(null);

  const batch = useRef<SwitchFields>({});
  const saveGeneration = useRef(0);
  const saveTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const errorTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const networkRef = useRef(network);
  networkRef.current = network;

  const showSaveError = useCallback((text: LocalText | null) => {
    clearTimeout(errorTimer.current);
    setSaveErrorState(text);
    if (text) errorTimer.current = setTimeout(() => setSaveErrorState(null), NETWORK_ERROR_VISIBLE_MS);
  }, []);

  const flush = useCallback(() => {
    const fields = batch.current;
    batch.current = {};
    if (Object.keys(fields).length === 0) return;
    const generation = saveGeneration.current;
    const storedFallback = networkRef.current?.allowRelayFallback ?? true;
    store.updateNetworkSetting(fields).then(
      (restartRequired) => {
        if (generation !== saveGeneration.current) return;
        setOverride(null);
        setPending(restartRequired);
      },
      (failure: unknown) => {
        if (generation !== saveGeneration.current) return;
        log.error({ error: messageOf(failure) }, 'Failed to save network settings');
        setOverride(null);
        setPending(false);
        const lanOnlyChanged =
          fields.allowRelayFallback !== undefined && fields.allowRelayFallback !== storedFallback;
        showSaveError({
          key: lanOnlyChanged ? `${BASE}lanOnly.saveError` : `${BASE}allowOverlayAddrs.saveError`,
          params: { message: messageOf(failure) },
        });
      },
    );
  }, [store, showSaveError]);

  useEffect(
    () => () => {
      clearTimeout(saveTimer.current);
      clearTimeout(errorTimer.current);
      // A change the user saw take effect is never dropped: leaving sends what is still batched.
      // Its answer reaches the provider; this section is gone and ignores it.
      saveGeneration.current += 1;
      const fields = batch.current;
      batch.current = {};
      if (Object.keys(fields).length > 0) {
        store
          .updateNetworkSetting(fields)
          .catch((failure: unknown) =>
            log.error({ error: messageOf(failure) }, 'Failed to save network settings'),
          );
      }
    },
    [store],
  );

  const change = (fields: SwitchFields) => {
    setOverride((current) => ({ ...current, ...fields }));
    setPending(true);
    showSaveError(null);
    setRestartError(null);
    batch.current = { ...batch.current, ...fields };
    saveGeneration.current += 1;
    clearTimeout(saveTimer.current);
    saveTimer.current = setTimeout(flush, NETWORK_SAVE_DEBOUNCE_MS);
  };

  const shown = { ...network, ...override };
  const lanOnly = !(shown.allowRelayFallback ?? true);
  const overlay = shown.allowOverlayNetworkAddrs ?? false;
  const controller: CongestionController = shown.congestionController ?? 'cubic';

  const saveRelay = async (mutation: CustomRelayMutation) => {
    const trimmed: CustomRelayMutation =
      mutation.action === 'delete' ? mutation : { ...mutation, url: mutation.url.trim() };
    try {
      const result = await store.mutateCustomRelay(trimmed);
      if (result.restartRequired) setPending(true);
      return result;
    } catch (failure) {
      if (failure instanceof CustomRelayMutationError) {
        log.error({ kind: failure.kind }, 'Failed to save a custom relay');
        showSaveError({
          key: `${BASE}customRelays.${RELAY_REJECTION_KEYS[failure.kind]}`,
          params: { url: 'url' in trimmed ? trimmed.url : '' },
        });
        throw new ShownRelayError(failure);
      }
      throw failure;
    }
  };

  const restart = async () => {
    setRestarting(true);
    setRestartError(null);
    try {
      await commands.restartDaemon();
      setPending(false);
      return true;
    } catch (failure) {
      log.error({ error: messageOf(failure) }, 'Failed to restart daemon');
      setRestartError(t(`${BASE}restartBanner.errorMessage`));
      return false;
    } finally {
      setRestarting(false);
    }
  };

  return (
    <div className="flex flex-col gap-6">
      <RestartBanner
        visible={pending || restartError !== null}
        message={t(`${BASE}restartBanner.message`)}
        onRestart={restart}
        loading={restarting}
        error={restartError}
        onDismissError={() => setRestartError(null)}
      />
      {saveError && (
        <p role="alert" className="text-ui-body text-destructive-text" data-testid="network-save-error">
          {t(saveError.key, saveError.params)}
        </p>
      )}
      <SettingGroup title={t(`${BASE}groups.connection`)}>
        <SettingRow
          label={t(`${BASE}lanOnly.label`)}
          labelExtra={<LanOnlyDisclosure />}
          description={t(`${BASE}lanOnly.description`)}
          experimentalKey="network.lanOnly"
        >
          <Switch
            checked={lanOnly}
            aria-label={t(`${BASE}lanOnly.label`)}
            onCheckedChange={(on) => change({ allowRelayFallback: !on })}
          />
        </SettingRow>
        <SettingRow
          label={t(`${BASE}allowOverlayAddrs.label`)}
          labelExtra={<AllowOverlayAddrsDisclosure />}
          description={t(`${BASE}allowOverlayAddrs.description`)}
          experimentalKey="network.allowOverlayAddrs"
        >
          <Switch
            checked={overlay}
            aria-label={t(`${BASE}allowOverlayAddrs.label`)}
            onCheckedChange={(on) => change({ allowOverlayNetworkAddrs: on })}
          />
        </SettingRow>
      </SettingGroup>

      <SettingGroup title={t(`${BASE}groups.relays`)}>
        <p className="text-ui-caption text-muted-foreground py-3">{t(`${BASE}customRelays.description`)}</p>
        {relayLoading ? (
          <p className="text-ui-body text-muted-foreground py-3">{t(`${BASE}customRelays.loading`)}</p>
        ) : relayError ? (
          <div className="flex items-center justify-between gap-3 py-3" role="alert">
            <span className="text-ui-body text-destructive-text">{t(`${BASE}customRelays.loadError`)}</span>
            <Button
              variant="outline"
              size="sm"
              disabled={relayLoading}
              onClick={() =>
                void store
                  .reloadCustomRelays()
                  .catch((failure: unknown) =>
                    log.error({ error: messageOf(failure) }, 'Failed to retry loading custom relays'),
                  )
              }
            >
              {t(`${BASE}customRelays.retry`)}
            </Button>
          </div>
        ) : (
          <CustomRelayUrlsField relays={relays} onSave={saveRelay} probe={probe} />
        )}
      </SettingGroup>

      <SettingGroup title={t(`${BASE}groups.performance`)}>
        <SettingRow
          label={t(`${BASE}congestionController.label`)}
          description={t(`${BASE}congestionController.description`)}
        >
          <Select
            value={controller}
            ariaLabel={t(`${BASE}congestionController.label`)}
            onValueChange={(value) => change({ congestionController: value as CongestionController })}
            options={[
              { value: 'cubic', label: `CUBIC (${t(`${BASE}congestionController.recommended`)})` },
              { value: 'bbr3', label: 'BBR3' },
            ]}
          />
        </SettingRow>
      </SettingGroup>
    </div>
  );
}
