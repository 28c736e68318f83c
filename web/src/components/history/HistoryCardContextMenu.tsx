/** The right-click menu of a history row; reused by the quick panel with its own options. */
import { type ReactElement } from 'react';
import { useTranslation } from 'react-i18next';
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuSeparator,
  ContextMenuShortcut,
  ContextMenuSub,
  ContextMenuSubContent,
  ContextMenuSubTrigger,
  ContextMenuTrigger,
} from '@/components/ui/context-menu/ContextMenu';
import { toast } from '@/components/ui/toast-store';
import { firstRevealableFilePath } from '@/components/clipboard/clipboard-utils';
import { useResendAction } from '@/hooks/history/useResendAction';
import { commands } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { useAppSelector } from '@/store';
import { isFileItem, type DisplayClipboardItem } from './types';

const log = createLogger('history-context-menu');

export async function revealFileLocation(path: string, t: (key: string) => string): Promise<void> {
  try {
    const result = (await commands.revealPath(path)) as unknown as {
      status?: string;
      error?: unknown;
    } | null;
    if (result && result.status === 'error') throw result.error;
  } catch (error) {
    log.warn(
      { error: String((error as { message?: string })?.message ?? error) },
      'failed to reveal file location',
    );
    toast.error(t('clipboard.errors.openLocationFailed'));
  }
}

export interface HistoryCardContextMenuProps {
  item: DisplayClipboardItem;
  /** The row itself: it takes the menu's handlers (`ContextMenuTargetProps`) on its root element. */
  children: ReactElement;
  onCopy: (id: string) => void;
  onFilePathsAction: (id: string) => void;
  onToggleFavorite: (id: string, current: boolean) => void;
  onDelete: (id: string) => void;
  filePathsAction?: 'copy' | 'paste';
  /** False for a row whose role allows no menu attributes, such as an option of a list box. */
  announceMenu?: boolean;
}

export function HistoryCardContextMenu({
  item,
  children,
  onCopy,
  onFilePathsAction,
  onToggleFavorite,
  onDelete,
  filePathsAction = 'copy',
  announceMenu = true,
}: HistoryCardContextMenuProps) {
  const { t } = useTranslation();
  const members = useAppSelector((state) => state.devices.spaceMembers);
  const resend = useResendAction();
  const unavailable = !!item.isUnavailable;
  const isFile = item.type === 'file';
  const revealable = isFile && isFileItem(item.content) ? firstRevealableFilePath(item.content) : undefined;
  return (
    <ContextMenu>
      <ContextMenuTrigger announce={announceMenu}>{children}</ContextMenuTrigger>
      <ContextMenuContent>
        <ContextMenuItem disabled={unavailable} onSelect={() => onCopy(item.id)}>
          {t('clipboard.contextMenu.copy')}
          <ContextMenuShortcut>C</ContextMenuShortcut>
        </ContextMenuItem>
        {isFile && (
          <ContextMenuItem disabled={unavailable} onSelect={() => onFilePathsAction(item.id)}>
            {filePathsAction === 'paste'
              ? t('clipboard.contextMenu.pasteFilePaths')
              : t('clipboard.contextMenu.copyFilePaths')}
          </ContextMenuItem>
        )}
        <ContextMenuItem onSelect={() => onToggleFavorite(item.id, !!item.isFavorited)}>
          {item.isFavorited ? t('clipboard.contextMenu.unfavorite') : t('clipboard.contextMenu.favorite')}
          <ContextMenuShortcut>F</ContextMenuShortcut>
        </ContextMenuItem>
        <ContextMenuSub>
          <ContextMenuSubTrigger disabled={resend.isEntryInFlight(item.id) || unavailable}>
            {t('clipboard.contextMenu.send')}
          </ContextMenuSubTrigger>
          <ContextMenuSubContent>
            {members.length === 0 ? (
              <ContextMenuItem disabled>{t('clipboard.contextMenu.sendNoDevices')}</ContextMenuItem>
            ) : (
              <>
                <ContextMenuItem onSelect={() => void resend.resendAll(item.id)}>
                  {t('clipboard.contextMenu.sendAll')}
                </ContextMenuItem>
                <ContextMenuSeparator />
                {members.map((member) => (
                  <ContextMenuItem
                    key={member.peerId}
                    disabled={!member.connected}
                    onSelect={() => void resend.resendToPeer(item.id, member.peerId)}
                  >
                    {member.deviceName}
                  </ContextMenuItem>
                ))}
              </>
            )}
          </ContextMenuSubContent>
        </ContextMenuSub>
        {revealable && (
          <ContextMenuItem onSelect={() => void revealFileLocation(revealable, t)}>
            {t('clipboard.contextMenu.openFileLocation')}
          </ContextMenuItem>
        )}
        <ContextMenuSeparator />
        <ContextMenuItem tone="destructive" onSelect={() => onDelete(item.id)}>
          {t('clipboard.contextMenu.delete')}
          <ContextMenuShortcut>D</ContextMenuShortcut>
        </ContextMenuItem>
      </ContextMenuContent>
    </ContextMenu>
  );
}
