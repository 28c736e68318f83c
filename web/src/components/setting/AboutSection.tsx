/** Version and channel, a manual update check, the update preferences, sponsors and links. */
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Loader2 } from 'lucide-react';
import appIcon from '@/assets/app-icon-128.png';
import { Badge, Button } from '@/components/ui/primitives';
import { toast } from '@/components/ui/toast-store';
import { UpdatePrompt, useUpdatePrompt } from '@/components/update/UpdatePrompt';
import { useSetting } from '@/contexts/SettingContext';
import { useUpdate } from '@/contexts/UpdateContext';
import { invokeFacility } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { PRODUCT_LINKS } from '@/lib/product-links';
import { openExternal, SponsorsGroup } from './SponsorsGroup';
import { UpdatePreferencesGroup } from './UpdatePreferencesGroup';

const log = createLogger('about');

const K = 'settings.sections.about.';

export type ReleaseChannelBadge = 'alpha' | 'beta' | 'rc' | 'stable';

const BADGE_LABEL: Record<ReleaseChannelBadge, string> = {
  alpha: 'Alpha',
  beta: 'Beta',
  rc: 'RC',
  stable: 'Stable',
};

/** The channel a version belongs to, by the first "-alpha", "-beta" or "-rc" in it. */
export function releaseChannelOf(version: string): ReleaseChannelBadge {
  const match = /-(alpha|beta|rc)/.exec(version);
  return (match?.[1] as ReleaseChannelBadge | undefined) ?? 'stable';
}

export function ReleaseChannelBadgeView({ version }: { version: string }) {
  const channel = releaseChannelOf(version);
  return (
    <Badge variant={channel === 'stable' ? 'secondary' : 'outline'} data-testid="channel-badge">
      {BADGE_LABEL[channel]}
    </Badge>
  );
}

function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    invokeFacility<string>('plugin:app|version')
      .then((value) => live && typeof value === 'string' && setVersion(value))
      .catch((error: unknown) => log.error({ err: error }, 'Failed to get app version'));
    return () => {
      live = false;
    };
  }, []);
  return version;
}

const FOOTER_LINKS = [
  { key: 'privacyPolicy', url: PRODUCT_LINKS.privacyPolicy },
  { key: 'termsOfService', url: PRODUCT_LINKS.termsOfService },
  { key: 'aboutMaintainers', url: PRODUCT_LINKS.maintainers },
] as const;

export function AboutSection() {
  const { t } = useTranslation();
  const { loading } = useSetting();
  const { checkForUpdates, isCheckingUpdate } = useUpdate();
  const version = useAppVersion();
  const prompt = useUpdatePrompt({ substituteAvailable: true });

  const check = async () => {
    try {
      const found = await checkForUpdates();
      if (found) prompt.show();
      else toast.success(t('update.noUpdate'));
    } catch (error) {
      log.error({ err: error }, 'Failed to check for updates');
      toast.error(t('update.checkFailed'));
    }
  };

  return (
    <div className="flex flex-col gap-6" data-testid="about-section">
      <header className="flex items-center gap-4">
        <img src={appIcon} alt="" className="size-14 rounded-2xl" draggable={false} />
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <div className="flex items-center gap-2">
            <h2 className="text-ui-title font-semibold">{t(`${K}appName`)}</h2>
            {version ? <ReleaseChannelBadgeView version={version} /> : null}
          </div>
          <p className="text-ui-body text-muted-foreground tabular-nums" data-testid="app-version">
            {t(`${K}version`, { version: version ?? '...' })}
          </p>
        </div>
        <Button variant="outline" disabled={loading || isCheckingUpdate} onClick={() => void check()}>
          {isCheckingUpdate ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
          {isCheckingUpdate ? t(`${K}checkingUpdate`) : t(`${K}checkUpdate`)}
        </Button>
      </header>
      <UpdatePreferencesGroup />
      <SponsorsGroup />
      <footer className="text-ui-caption text-muted-foreground flex flex-col items-center gap-2 pt-2">
        <nav className="flex flex-wrap justify-center gap-4">
          {FOOTER_LINKS.map((link) => (
            <a
              key={link.key}
              href={link.url}
              onClick={(event) => openExternal(event, link.url)}
              className="hover:text-foreground hover:underline"
            >
              {t(`${K}links.${link.key}`)}
            </a>
          ))}
        </nav>
        <p>{t(`${K}copyright`, { year: new Date().getFullYear() })}</p>
      </footer>
      <UpdatePrompt prompt={prompt} />
    </div>
  );
}
