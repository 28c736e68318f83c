import type { ReactNode } from 'react';
import { Outlet } from 'react-router';

export function SettingsFullLayout({ titleBar }: { titleBar?: ReactNode }) {
  return (
    <div className="flex h-full min-h-0 w-full flex-col">
      {titleBar}
      <div className="min-h-0 flex-1 overflow-auto">
        <Outlet />
      </div>
    </div>
  );
}

export function SettingContentLayout({ header, children }: { header?: ReactNode; children: ReactNode }) {
  return (
    <div className="mx-auto flex w-full max-w-[48rem] flex-col gap-8 px-6 py-6">
      {header}
      {children}
    </div>
  );
}
