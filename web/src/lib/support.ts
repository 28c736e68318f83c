import { commands, openUrl } from '@/lib/ipc';

/** The product's page for reporting problems; a build setting. */
export const STARTUP_SUPPORT_URL: string =
  (import.meta.env.VITE_STARTUP_SUPPORT_URL as string | undefined) || 'https://morvessa.app/support';

/** Opens the support page in the system browser. */
export async function contactAuthor(): Promise<void> {
  await openUrl(STARTUP_SUPPORT_URL);
}

export async function exportStartupLogs(): Promise<string | null> {
  return (await commands.exportStartupLogs()) ?? null;
}

/** Opens the updater window, then asks the shell to check its channel. */
export async function openUpdaterAndCheck(): Promise<void> {
  await commands.openUpdaterWindow();
  await commands.checkForUpdate(null);
}
