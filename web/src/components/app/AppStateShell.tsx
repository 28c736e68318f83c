import type { ReactNode } from 'react';
import { AlertTriangle, CheckCircle2, Loader2 } from 'lucide-react';
import { cn } from '@/lib/cn';
import type { StartupTone } from '@/lib/startup-progress';

export type CategoryIcon = 'alert' | 'check' | 'spinner' | ReactNode;

export function AppStateFrame({ titleBar, children }: { titleBar?: ReactNode; children: ReactNode }) {
  return (
    <div className="bg-sidebar flex h-full w-full flex-col">
      {titleBar}
      <div className="flex min-h-0 flex-1 justify-center overflow-y-auto p-8">{children}</div>
    </div>
  );
}

function Icon({ icon }: { icon: CategoryIcon }) {
  if (icon === 'alert') return <AlertTriangle className="size-4" aria-hidden />;
  if (icon === 'check') return <CheckCircle2 className="size-4" aria-hidden />;
  if (icon === 'spinner') return <Loader2 className="size-4 animate-spin" aria-hidden />;
  return <>{icon}</>;
}

const TONES: Record<StartupTone, string> = {
  default: 'text-muted-foreground',
  destructive: 'text-destructive-text',
  success: 'text-green-800 dark:text-green-400',
};

export interface AppStateShellProps {
  category?: ReactNode;
  categoryIcon?: CategoryIcon;
  categoryTone?: StartupTone;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  testId?: string;
}

/** The one full-window layout of everything before the unlocked application. */
export function AppStateShell({
  category,
  categoryIcon,
  categoryTone = 'default',
  title,
  description,
  children,
  testId,
}: AppStateShellProps) {
  return (
    <div className="my-auto flex w-full max-w-lg flex-col gap-5" data-testid={testId}>
      <div className="flex items-center gap-2">
        <img src="/morvessa.svg" alt="" className="size-7" />
        <span className="text-ui-body font-semibold">Morvessa</span>
      </div>
      <div className="flex flex-col gap-2">
        {category ? (
          <div className={cn('text-ui-caption flex items-center gap-1.5 font-medium', TONES[categoryTone])}>
            {categoryIcon ? <Icon icon={categoryIcon} /> : null}
            <span>{category}</span>
          </div>
        ) : null}
        <h1 className="text-ui-title font-semibold" aria-live="polite">
          {title}
        </h1>
        {description ? <p className="text-ui-body text-muted-foreground">{description}</p> : null}
      </div>
      {children}
    </div>
  );
}
