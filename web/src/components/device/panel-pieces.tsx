/** Small pieces every device panel shares: the status dot, fact rows, the copy button and the icon. */
import type { ReactNode } from 'react';
import { Check, ChevronRight, Copy, Laptop, Monitor, Smartphone, Tablet } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Tooltip } from '@/components/ui/primitives';
import { useCopyToClipboard } from '@/hooks/useCopyToClipboard';
import { cn } from '@/lib/cn';
import { getDeviceIcon } from './device-panel-model';
import type { StatusDotTone } from './device-trust-view';

const DOT: Record<StatusDotTone, string> = {
  success: 'bg-emerald-500',
  warning: 'bg-amber-500',
  info: 'bg-sky-500',
  off: 'bg-muted-foreground/40',
};

export function StatusDot({ tone, className }: { tone: StatusDotTone; className?: string }) {
  return (
    <span
      aria-hidden
      data-tone={tone}
      className={cn('inline-block size-2 shrink-0 rounded-full', DOT[tone], className)}
    />
  );
}

export const TONE_TEXT: Record<StatusDotTone, string> = {
  // The darker shades in light mode: the lighter ones read below 4.5:1 on a white panel.
  success: 'text-emerald-700 dark:text-emerald-400',
  warning: 'text-amber-700 dark:text-amber-400',
  info: 'text-sky-700 dark:text-sky-400',
  off: 'text-muted-foreground',
};

export function PanelFactRow({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <div className="border-border/60 flex min-h-10 items-center gap-3 border-b py-2 last:border-b-0">
      <div className="text-muted-foreground text-ui-caption w-32 shrink-0">{label}</div>
      <div className="text-ui-body flex min-w-0 flex-1 items-center gap-2 break-all">{children}</div>
    </div>
  );
}

export function CopyIconButton({ value, label }: { value: string; label?: string }) {
  const { t } = useTranslation();
  const { copied, copy } = useCopyToClipboard();
  const text = copied ? t('devices.panel.profile.copied') : (label ?? t('devices.panel.profile.copy'));
  return (
    <Tooltip content={text}>
      <Button variant="ghost" size="icon-xs" aria-label={text} onClick={() => void copy(value)}>
        {copied ? (
          <Check className="size-3.5 text-emerald-600" aria-hidden />
        ) : (
          <Copy className="size-3.5" aria-hidden />
        )}
      </Button>
    </Tooltip>
  );
}

const ICONS = { phone: Smartphone, tablet: Tablet, laptop: Laptop, desktop: Monitor };

export function DeviceIcon({
  name,
  muted,
  className,
}: {
  name?: string | null;
  muted?: boolean;
  className?: string;
}) {
  const kind = getDeviceIcon(name);
  const Icon = ICONS[kind];
  return (
    <span
      data-device-icon={kind}
      className={cn(
        'bg-foreground/6 flex size-11 shrink-0 items-center justify-center rounded-xl',
        muted && 'text-muted-foreground',
        className,
      )}
    >
      <Icon className="size-5" aria-hidden />
    </span>
  );
}

/** A collapsible section of a panel with a heading row. */
export function PanelSection({
  title,
  open,
  onOpenChange,
  children,
}: {
  title: ReactNode;
  open: boolean;
  onOpenChange(open: boolean): void;
  children: ReactNode;
}) {
  return (
    <section className="rounded-xl border">
      <button
        type="button"
        aria-expanded={open}
        className="text-ui-body hover:bg-foreground/4 flex w-full items-center justify-between rounded-xl px-4 py-3 font-medium"
        onClick={() => onOpenChange(!open)}
      >
        {title}
        <ChevronRight
          aria-hidden
          className={cn('text-muted-foreground size-4 transition-transform', open && 'rotate-90')}
        />
      </button>
      {open ? <div className="px-4 pb-2">{children}</div> : null}
    </section>
  );
}
