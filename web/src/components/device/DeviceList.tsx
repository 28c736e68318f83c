/** The list column's rows, headings, footer and the unpair confirmation. */
import type { KeyboardEvent, ReactNode } from 'react';
import { Loader2, Plus, Smartphone } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { AlertDialog } from '@/components/ui/dialogs';
import { Button, Tooltip } from '@/components/ui/primitives';
import { SelectionIndicator } from '@/components/ui/fields';
import { cn } from '@/lib/cn';
import type { DeviceRowStatus, StatusDotTone } from './device-trust-view';
import { localRowTone } from './device-panel-model';
import { StatusDot } from './panel-pieces';

const MODIFIERS = (event: KeyboardEvent) => event.altKey || event.ctrlKey || event.metaKey || event.shiftKey;

/** Arrow keys, Home and End move between the selectable rows of the list, selecting as they go. */
export function moveTarget(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowDown':
      return Math.min(index + 1, count - 1);
    case 'ArrowUp':
      return Math.max(index - 1, 0);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

function onRowKeyDown(event: KeyboardEvent<HTMLButtonElement>) {
  if (MODIFIERS(event)) return;
  const list = event.currentTarget.closest('[data-device-list]');
  if (!list) return;
  const rows = [...list.querySelectorAll<HTMLButtonElement>('[data-device-row]')];
  const index = rows.indexOf(event.currentTarget);
  const next = moveTarget(event.key, index, rows.length);
  if (next === null) return;
  event.preventDefault();
  rows[next]!.focus();
  rows[next]!.click();
}

export function DeviceListItem({
  testId,
  name,
  tone,
  status,
  selected,
  dimmed,
  onSelect,
}: {
  testId?: string;
  name: string;
  tone: StatusDotTone;
  status: DeviceRowStatus;
  selected: boolean;
  dimmed?: boolean;
  onSelect(): void;
}) {
  return (
    <button
      type="button"
      data-device-row
      data-testid={testId}
      data-status-kind={status.kind}
      data-selected={selected || undefined}
      aria-current={selected || undefined}
      title={name}
      aria-label={`${name} ${status.label}`}
      onClick={onSelect}
      onKeyDown={onRowKeyDown}
      className={cn(
        'relative flex w-full items-center gap-2.5 rounded-lg px-3 py-2 text-left',
        'zq-focus-inset hover:bg-foreground/5',
        dimmed && !selected && 'text-muted-foreground',
        selected && 'zq-tinted',
      )}
    >
      {selected ? <SelectionIndicator layoutId="devices-selection" className="rounded-lg" /> : null}
      <StatusDot tone={tone} className="relative" />
      <span className="relative min-w-0 flex-1">
        <span className="text-ui-body block truncate font-medium">{name}</span>{' '}
        <span className="text-ui-caption text-muted-foreground block truncate">{status.label}</span>
      </span>
    </button>
  );
}

export function LocalDeviceListItem({
  name,
  status,
  selected,
  onSelect,
}: {
  name: string;
  status: DeviceRowStatus;
  selected: boolean;
  onSelect(): void;
}) {
  return (
    <DeviceListItem
      testId="local-row"
      name={name}
      tone={localRowTone(status.kind)}
      status={status}
      selected={selected}
      onSelect={onSelect}
    />
  );
}

export function DeviceSectionLabel({ label, children }: { label: ReactNode; children?: ReactNode }) {
  return (
    <div className="text-muted-foreground text-ui-caption flex items-center justify-between px-3 pt-4 pb-1 font-medium tracking-wide uppercase">
      <span>{label}</span>
      {children}
    </div>
  );
}

export function EmptyAddRow({
  label,
  onClick,
  dimmed,
}: {
  label: string;
  onClick(): void;
  dimmed?: boolean;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={cn(
        'text-ui-body hover:bg-foreground/5 flex w-full items-center gap-2 rounded-lg border border-dashed px-3 py-2',
        dimmed && 'text-muted-foreground',
      )}
    >
      <Plus className="size-4" aria-hidden />
      {label}
    </button>
  );
}

export function DeviceListFooter({
  onlineCount,
  onAddDevice,
  onSwitchSpace,
  onAddMobile,
}: {
  onlineCount: number;
  onAddDevice(): void;
  onSwitchSpace(): void;
  onAddMobile(): void;
}) {
  const { t } = useTranslation();
  return (
    <footer className="space-y-2 border-t p-3">
      <div className="flex items-center gap-2">
        <Button size="sm" className="flex-1" onClick={onAddDevice}>
          <Plus className="size-4" aria-hidden />
          {t('devices.panel.addMenu.trigger')}
        </Button>
        {/* The page's own tooltip, not a native one: the window system draws those above
            everything, so it would stay over the dialog this button opens. */}
        <Tooltip content={t('devices.connectMobile.title')}>
          <Button
            size="icon-sm"
            variant="outline"
            aria-label={t('devices.connectMobile.title')}
            onClick={onAddMobile}
          >
            <Smartphone className="size-4" aria-hidden />
          </Button>
        </Tooltip>
      </div>
      <div className="flex items-center justify-between">
        <Button size="xs" variant="ghost" onClick={onSwitchSpace}>
          {t('devices.switchSpace.button')}
        </Button>
        <span className="text-muted-foreground text-ui-caption" data-testid="online-count">
          {t('devices.thisDevice.onlineCount', { count: onlineCount })}
        </span>
      </div>
    </footer>
  );
}

export function UnpairAlertDialog({
  open,
  onOpenChange,
  deviceName,
  busy,
  onConfirm,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
  deviceName: string;
  busy: boolean;
  onConfirm(): void;
}) {
  const { t } = useTranslation();
  const name = deviceName || t('devices.list.labels.unknownDevice');
  return (
    <AlertDialog
      open={open}
      onOpenChange={onOpenChange}
      title={t('devices.unpair.confirmTitle')}
      description={t('devices.unpair.confirmDescription', { deviceName: name })}
      actions={
        <>
          <Button variant="ghost" disabled={busy} data-dialog-cancel onClick={() => onOpenChange(false)}>
            {t('clipboard.cancelLabel')}
          </Button>
          <Button variant="destructive" disabled={busy} onClick={onConfirm}>
            {busy ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {busy ? t('devices.unpair.cancelling') : t('devices.list.actions.unpair')}
          </Button>
        </>
      }
    />
  );
}
