import type { ReactNode } from 'react';

export function WindowShell({ titleBar, children }: { titleBar?: ReactNode; children: ReactNode }) {
  return (
    <div className="bg-sidebar relative flex h-full min-h-0 flex-col transition-colors duration-500">
      <div
        aria-hidden
        data-zq-decorative-effect="true"
        className="zq-window-glow pointer-events-none absolute inset-x-0 top-0 h-64"
      />
      {titleBar}
      <div className="relative flex min-h-0 flex-1 flex-row overflow-hidden">{children}</div>
    </div>
  );
}
