import type { ReactNode } from 'react';
import { cn } from '@/lib/cn';
import { ExperimentalBadge } from './ExperimentalBadge';
import { isExperimentalFeature } from './experimental';

export interface SettingRowProps {
  label: ReactNode;
  labelExtra?: ReactNode;
  description?: ReactNode;
  experimentalKey?: string;
  children?: ReactNode;
  className?: string;
}

/** Label and description on the left, the control on the right; wraps when narrow. */
export function SettingRow({
  label,
  labelExtra,
  description,
  experimentalKey,
  children,
  className,
}: SettingRowProps) {
  return (
    <div
      className={cn('flex flex-wrap items-center justify-between gap-x-6 gap-y-2 py-3', className)}
      data-setting-row=""
    >
      <div className="flex min-w-[14rem] flex-1 flex-col gap-0.5">
        <div className="text-ui-body flex flex-wrap items-center gap-2 font-medium">
          <span>{label}</span>
          {isExperimentalFeature(experimentalKey) && <ExperimentalBadge />}
          {labelExtra}
        </div>
        {description && <p className="text-ui-caption text-muted-foreground">{description}</p>}
      </div>
      {children !== undefined && <div className="flex shrink-0 items-center gap-2">{children}</div>}
    </div>
  );
}
