import { Database, FolderOpen, HardDrive, RefreshCw, type LucideIcon } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { StorageStats } from '@/api/storage';
import { Button, Skeleton, Tooltip, TooltipProvider } from '@/components/ui/primitives';
import { SettingGroup } from '../SettingGroup';
import { formatBytes } from './format-bytes';

const S = 'settings.sections.storage.';

export const STORAGE_CATEGORIES: readonly {
  key: 'database' | 'vault' | 'cache' | 'logs';
  bytes: keyof StorageStats;
  label: string;
  color: string;
  icon: LucideIcon;
}[] = [
  {
    key: 'database',
    bytes: 'databaseBytes',
    label: 'storageUsage.database',
    color: 'var(--chart-1, #4f6ef7)',
    icon: Database,
  },
  {
    key: 'vault',
    bytes: 'vaultBytes',
    label: 'storageUsage.blobVault',
    color: 'var(--chart-2, #2bb3a3)',
    icon: HardDrive,
  },
  {
    key: 'cache',
    bytes: 'cacheBytes',
    label: 'storageUsage.cache',
    color: 'var(--chart-3, #e8a33d)',
    icon: FolderOpen,
  },
  {
    key: 'logs',
    bytes: 'logsBytes',
    label: 'storageUsage.logs',
    color: 'var(--chart-4, #9b6bd8)',
    icon: FolderOpen,
  },
];

/** A category's share of the total in percent; a visible segment is never thinner than 2 %. */
export function segmentWidth(bytes: number, totalBytes: number): number {
  const share = (bytes / (totalBytes || 1)) * 100;
  return share > 0 ? Math.max(share, 2) : 0;
}

export interface StorageUsageGroupProps {
  stats: StorageStats | null;
  loading: boolean;
  error: string | null;
  onRefresh: () => void;
}

export function StorageUsageGroup({ stats, loading, error, onRefresh }: StorageUsageGroupProps) {
  const { t } = useTranslation();
  const total = stats?.totalBytes ?? 0;
  let body;
  if (loading) {
    body = (
      <div className="flex flex-col gap-3 py-3" data-testid="storage-usage-loading">
        <Skeleton className="h-5 w-32" />
        <Skeleton className="h-3 w-full" />
        <div className="grid grid-cols-2 gap-2">
          {STORAGE_CATEGORIES.map((category) => (
            <Skeleton key={category.key} className="h-4 w-28" />
          ))}
        </div>
      </div>
    );
  } else if (error) {
    body = (
      <div className="flex items-center justify-between gap-3 py-3">
        <p className="text-destructive-text text-ui-body">{error}</p>
        <Button variant="outline" size="sm" onClick={onRefresh}>
          <RefreshCw className="size-4" aria-hidden />
          {t('common.retry')}
        </Button>
      </div>
    );
  } else {
    body = (
      <div className="flex flex-col gap-3 py-3">
        <div className="flex items-center justify-between">
          <p className="text-ui-body">
            <span className="font-semibold" data-testid="storage-total">
              {formatBytes(total)}
            </span>{' '}
            <span className="text-muted-foreground">{t(`${S}storageUsage.total`)}</span>
          </p>
          <Button variant="ghost" size="icon-sm" aria-label={t('common.refresh')} onClick={onRefresh}>
            <RefreshCw className="size-4" aria-hidden />
          </Button>
        </div>
        <TooltipProvider>
          <div
            className="bg-foreground/8 flex h-3 w-full gap-px overflow-hidden rounded-full"
            data-testid="storage-bar"
          >
            {STORAGE_CATEGORIES.map((category) => {
              const bytes = stats?.[category.bytes] ?? 0;
              const width = segmentWidth(bytes, total);
              if (width === 0) return null;
              return (
                <Tooltip key={category.key} content={`${t(S + category.label)} ${formatBytes(bytes)}`}>
                  <div
                    data-segment={category.key}
                    className="h-full"
                    style={{ width: `${width}%`, backgroundColor: category.color, opacity: 0.85 }}
                  />
                </Tooltip>
              );
            })}
          </div>
        </TooltipProvider>
        <ul className="grid grid-cols-2 gap-x-6 gap-y-1.5">
          {STORAGE_CATEGORIES.map((category) => {
            const Icon = category.icon;
            return (
              <li
                key={category.key}
                className="text-ui-caption flex items-center gap-2"
                data-legend={category.key}
              >
                <span
                  className="size-2 rounded-full"
                  style={{ backgroundColor: category.color }}
                  aria-hidden
                />
                <Icon className="text-muted-foreground size-3.5" aria-hidden />
                <span>{t(S + category.label)}</span>
                <span className="text-muted-foreground ml-auto">
                  {formatBytes(stats?.[category.bytes] ?? 0)}
                </span>
              </li>
            );
          })}
        </ul>
      </div>
    );
  }
  return <SettingGroup title={t(`${S}storageUsage.label`)}>{body}</SettingGroup>;
}
