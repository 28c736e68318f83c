import type { ReactNode } from 'react';
import { cn } from '@/lib/cn';

/** A titled group of rows with thin lines between them. */
export function SettingGroup({
  title,
  children,
  className,
}: {
  title?: ReactNode;
  children: ReactNode;
  className?: string;
}) {
  return (
    <section
      className={cn('flex flex-col gap-2', className)}
      role="group"
      aria-label={typeof title === 'string' ? title : undefined}
    >
      {/* Under the section's own title (h1). */}
      {title && <h2 className="text-ui-section text-muted-foreground font-semibold">{title}</h2>}
      <div className="bg-card divide-foreground/10 flex flex-col divide-y rounded-xl border px-4">
        {children}
      </div>
    </section>
  );
}
