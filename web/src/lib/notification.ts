/**
 * The shell's desktop notifications. Permission means a notification server answers; without one
 * nothing is sent and nothing fails.
 */
import { invoke, listen, type UnlistenFn } from '@/lib/bridge';

export const NOTIFICATION_ACTION_EVENT = 'notification://action';

export interface NotificationOptions {
  id: number;
  title: string;
  body: string;
}

export async function isPermissionGranted(): Promise<boolean> {
  return (await invoke<boolean>('plugin:notification|is_permission_granted')) === true;
}

export async function sendNotification(options: NotificationOptions): Promise<void> {
  await invoke<void>('plugin:notification|notify', { options });
}

/** The user activated one of our notifications; the payload names its id. */
export function onNotificationAction(handler: (id: number) => void): Promise<UnlistenFn> {
  return listen<{ id?: unknown }>(NOTIFICATION_ACTION_EVENT, (event) => {
    const id = event.payload?.id;
    if (typeof id === 'number') handler(id);
  });
}
