import { useEffect, useRef } from 'react';
import { AlertTriangle, Loader2, RefreshCw } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { DeviceGroupChoicesFailure } from '@/api/daemon/members';
import { Button } from '@/components/ui/primitives';
import { toast } from '@/components/ui/toast-store';
import { cn } from '@/lib/cn';
import type { SpaceDeviceUpdateStatusDto } from './device-trust-types';

const U = 'devices.spaceDeviceUpdate';
const REASONS = [
  'device_state_rejected',
  'device_relationship_conflict',
  'device_security_update_rejected',
  'device_upgrade_required',
  'local_identity_mismatch',
];
const FAILURE_KEYS: Record<DeviceGroupChoicesFailure, string> = {
  unavailable: 'unavailable',
  unlock_required: 'unlockRequired',
  recovery_required: 'recoveryRequired',
};

/** The strip on the devices page while the daemon updates the status of the space's devices. */
export function SpaceDeviceUpdateNotice({
  status,
  loadFailure,
  onRetry,
}: {
  status?: SpaceDeviceUpdateStatusDto | null;
  loadFailure?: DeviceGroupChoicesFailure | null;
  onRetry?: () => void;
}) {
  const { t } = useTranslation();
  const phase = status?.phase;
  const previous = useRef(phase);
  useEffect(() => {
    const before = previous.current;
    previous.current = phase;
    if (phase === 'completed' && before !== undefined && before !== 'completed')
      toast.success(t(`${U}.completedToast`), { id: 'space-device-update-completed' });
  }, [phase, t]);

  if (loadFailure) {
    const key = FAILURE_KEYS[loadFailure] ?? 'unavailable';
    return (
      <Strip tone="warning" icon={<AlertTriangle className="size-4" aria-hidden />}>
        <StripText
          title={t(`${U}.loadFailure.${key}.title`)}
          description={t(`${U}.loadFailure.${key}.description`)}
        />
        {loadFailure !== 'recovery_required' && onRetry ? (
          <Button size="sm" variant="outline" onClick={onRetry}>
            {t(`${U}.retry`)}
          </Button>
        ) : null}
      </Strip>
    );
  }
  if (!status || phase === 'completed') return null;
  if (phase === 'needs_attention') {
    const reason = status.reason && REASONS.includes(status.reason) ? status.reason : 'general';
    return (
      <Strip tone="warning" icon={<AlertTriangle className="size-4" aria-hidden />}>
        <StripText title={t(`${U}.attentionTitle`)} description={t(`${U}.reasons.${reason}`)} />
      </Strip>
    );
  }
  return (
    <Strip
      tone="neutral"
      icon={
        phase === 'retryable_failure' ? (
          <RefreshCw className="size-4 animate-spin" aria-hidden />
        ) : (
          <Loader2 className="size-4 animate-spin" aria-hidden />
        )
      }
    >
      <StripText
        title={t(`${U}.updatingTitle`)}
        description={t(phase === 'retryable_failure' ? `${U}.retrying` : `${U}.updating`)}
      />
    </Strip>
  );
}

function Strip({
  tone,
  icon,
  children,
}: {
  tone: 'warning' | 'neutral';
  icon: React.ReactNode;
  children: React.ReactNode;
}) {
  return (
    <div
      role="status"
      data-space-device-update={tone}
      className={cn(
        'flex items-start gap-3 rounded-xl border px-3 py-2.5 text-sm',
        tone === 'warning'
          ? 'border-amber-500/40 bg-amber-500/10 text-amber-900 dark:text-amber-200'
          : 'bg-foreground/4',
      )}
    >
      <span className="mt-0.5 shrink-0">{icon}</span>
      {children}
    </div>
  );
}

function StripText({ title, description }: { title: string; description: string }) {
  return (
    <div className="min-w-0 flex-1">
      <p className="font-medium">{title}</p>
      <p className="text-muted-foreground text-xs">{description}</p>
    </div>
  );
}
