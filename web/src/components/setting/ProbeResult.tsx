import { CircleCheck, TriangleAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { ProbeStatus } from './relay-probe';

export function ProbeResult({ status }: { status: ProbeStatus }) {
  const { t } = useTranslation();
  if (status.kind === 'success') {
    return (
      <p
        role="status"
        className="text-ui-caption flex items-center gap-1.5 text-emerald-600 dark:text-emerald-400"
      >
        <CircleCheck className="size-3.5" aria-hidden />
        {t('settings.sections.network.customRelays.testSuccess', { latencyMs: status.latencyMs })}
      </p>
    );
  }
  if (status.kind === 'failure') {
    return (
      <p role="alert" className="text-ui-caption text-destructive-text flex items-center gap-1.5">
        <TriangleAlert className="size-3.5" aria-hidden />
        {t(status.text.key, status.text.params)}
      </p>
    );
  }
  return null;
}
