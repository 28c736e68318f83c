/** The address chip and the install helper of the phone panel. */
import { useState } from 'react';
import { Check, Copy, ExternalLink } from 'lucide-react';
import { QRCodeSVG } from 'qrcode.react';
import { useTranslation } from 'react-i18next';
import {
  Button,
  Popover,
  PopoverContent,
  PopoverTrigger,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from '@/components/ui/primitives';
import { Select } from '@/components/ui/select';
import { toast } from '@/components/ui/toast-store';
import { openUrl } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { MOBILE_ANDROID_CLIENT_URL, MOBILE_IOS_CLIENT_URL } from '@/lib/mobile-client-links';
import { baseUrlOf, type CandidateHost } from './mobile-sync-model';
import { PanelSection } from './panel-pieces';

const M = 'devices.mobileSync';
const log = createLogger('mobile-sync');

/** A copy button with its own 1.5 s "Copied" state; a failed write shows the given error text. */
export function useTimedCopy(failureText: () => string) {
  const [copied, setCopied] = useState(false);
  const copy = async (text: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      toast.error(failureText());
      return false;
    }
    setCopied(true);
    setTimeout(() => setCopied(false), 1500);
    return true;
  };
  return { copied, copy };
}

export function BaseUrlChip({
  hosts,
  port,
  host,
  onHostChange,
}: {
  hosts: readonly CandidateHost[];
  port: string;
  host: string;
  onHostChange(host: string): void;
}) {
  const { t } = useTranslation();
  const { copied, copy } = useTimedCopy(() => t(`${M}.credential.copyFailed`));
  const url = baseUrlOf(host, port);
  return (
    <div className="flex items-center gap-2" data-testid="base-url-chip">
      {hosts.length > 0 && port ? (
        <Select
          value={host}
          ariaLabel={t(`${M}.panel.selectServerUrl`)}
          className="min-w-0 flex-1 font-mono text-xs"
          onValueChange={onHostChange}
          options={hosts.map((candidate) => ({
            value: candidate.address,
            label: (
              <span className="flex flex-col text-left">
                <span className="font-mono text-xs">{baseUrlOf(candidate.address, port)}</span>
                {candidate.name ? (
                  <span className="text-muted-foreground text-[11px]">{candidate.name}</span>
                ) : null}
              </span>
            ),
          }))}
        />
      ) : (
        <span className="font-mono text-xs" data-testid="base-url">
          {url}
        </span>
      )}
      <Button
        variant="ghost"
        size="icon-xs"
        aria-label={copied ? t(`${M}.credential.copied`) : t(`${M}.credential.copy`)}
        onClick={() => void copy(url)}
      >
        {copied ? (
          <Check className="size-3.5 text-emerald-600" aria-hidden />
        ) : (
          <Copy className="size-3.5" aria-hidden />
        )}
      </Button>
    </div>
  );
}

function open(url: string) {
  openUrl(url).catch((error: unknown) => log.error({ err: String(error) }, 'failed to open URL'));
}

export function MobileSyncInstallHelper({
  installQrCodePngBase64,
}: {
  installQrCodePngBase64?: string | null;
}) {
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState(false);
  return (
    <PanelSection title={t(`${M}.install.title`)} open={expanded} onOpenChange={setExpanded}>
      <Tabs defaultValue="ios" className="pb-2">
        <TabsList>
          <TabsTrigger value="ios">iOS</TabsTrigger>
          <TabsTrigger value="android">Android</TabsTrigger>
        </TabsList>
        <TabsContent value="ios" className="flex flex-col items-center gap-2 pt-3 text-center">
          <QRCodeSVG value={MOBILE_IOS_CLIENT_URL} size={160} marginSize={1} />
          <p className="text-ui-caption text-muted-foreground">{t(`${M}.install.iosCaption`)}</p>
          <Button size="xs" variant="outline" onClick={() => open(MOBILE_IOS_CLIENT_URL)}>
            <ExternalLink className="size-3.5" aria-hidden />
            {t(`${M}.install.iosOpen`)}
          </Button>
          {installQrCodePngBase64 ? (
            <div className="mt-2 flex flex-col items-center gap-1">
              <p className="text-ui-caption text-muted-foreground">{t(`${M}.install.shortcutHint`)}</p>
              <Popover>
                <PopoverTrigger asChild>
                  <Button size="xs" variant="ghost">
                    {t(`${M}.install.shortcutShow`)}
                  </Button>
                </PopoverTrigger>
                <PopoverContent>
                  <img
                    alt={t(`${M}.install.shortcutShow`)}
                    width={192}
                    height={192}
                    src={`data:image/png;base64,${installQrCodePngBase64}`}
                  />
                </PopoverContent>
              </Popover>
            </div>
          ) : null}
        </TabsContent>
        <TabsContent value="android" className="flex flex-col items-center gap-2 pt-3 text-center">
          <QRCodeSVG value={MOBILE_ANDROID_CLIENT_URL} size={160} marginSize={1} />
          <p className="text-ui-caption text-muted-foreground">{t(`${M}.install.androidCaption`)}</p>
          <Button size="xs" variant="outline" onClick={() => open(MOBILE_ANDROID_CLIENT_URL)}>
            <ExternalLink className="size-3.5" aria-hidden />
            {t(`${M}.install.androidOpen`)}
          </Button>
        </TabsContent>
      </Tabs>
    </PanelSection>
  );
}
