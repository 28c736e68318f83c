/** The action bar's "Send to" button and its menu of paired devices. */
import { useState } from 'react';
import { DropdownMenu } from 'radix-ui';
import { useTranslation } from 'react-i18next';
import { LoaderCircle, Send } from 'lucide-react';
import { useResendAction } from '@/hooks/history/useResendAction';
import { useAppSelector } from '@/store';
import { portalContainer } from '@/lib/portal';

const ITEM_CLASS =
  'zq-menu-item flex w-full cursor-default items-center rounded-md px-2 py-1.5 text-left text-sm outline-none select-none data-[disabled]:pointer-events-none data-[disabled]:opacity-50';

// The menu takes the focus when it opens, moves it with the arrow keys, closes on Escape, Tab or a
// press elsewhere and then gives the focus back to its button.
export function ClipboardSendMenu({ entryId, disabled }: { entryId: string; disabled?: boolean }) {
  const { t } = useTranslation();
  const members = useAppSelector((state) => state.devices.spaceMembers);
  const resend = useResendAction();
  const busy = resend.isEntryInFlight(entryId);
  const anyConnected = members.some((member) => member.connected);
  const anyPeerBusy = resend.hasAnyPeerInFlight(entryId);
  const title = t('clipboard.contextMenu.send');
  const [open, setOpen] = useState(false);

  return (
    // Not modal: the rest of the page stays in the accessibility tree and under the pointer.
    <DropdownMenu.Root open={open} onOpenChange={setOpen} modal={false}>
      <DropdownMenu.Trigger asChild disabled={disabled}>
        <button
          type="button"
          className="hover:bg-foreground/6 zq-focus-ring inline-flex shrink-0 items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-sm whitespace-nowrap disabled:opacity-50"
        >
          {busy ? <LoaderCircle className="size-4 animate-spin" /> : <Send className="size-4" />}
          {title}
        </button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal container={portalContainer()}>
        <DropdownMenu.Content
          side="top"
          align="start"
          sideOffset={8}
          aria-label={title}
          onKeyDown={(event) => {
            if (event.key === 'Tab') setOpen(false);
          }}
          className="bg-card zq-menu-shadow z-50 w-56 rounded-xl border p-1 outline-none"
        >
          <DropdownMenu.Label className="text-muted-foreground px-2 py-1 text-xs">{title}</DropdownMenu.Label>
          {members.length === 0 ? (
            <DropdownMenu.Item disabled className={ITEM_CLASS}>
              {t('clipboard.contextMenu.sendNoDevices')}
            </DropdownMenu.Item>
          ) : (
            <>
              <DropdownMenu.Item
                disabled={busy || !anyConnected || anyPeerBusy}
                className={ITEM_CLASS}
                onSelect={() => void resend.resendAll(entryId)}
              >
                {t('clipboard.contextMenu.sendAll')}
              </DropdownMenu.Item>
              <DropdownMenu.Separator className="bg-border my-1 h-px" />
              <DropdownMenu.Group className="max-h-[15rem] overflow-y-auto">
                {members.map((member) => (
                  <DropdownMenu.Item
                    key={member.peerId}
                    disabled={busy || !member.connected || resend.isPeerInFlight(entryId, member.peerId)}
                    className={ITEM_CLASS}
                    onSelect={() => void resend.resendToPeer(entryId, member.peerId)}
                  >
                    {member.deviceName}
                  </DropdownMenu.Item>
                ))}
              </DropdownMenu.Group>
            </>
          )}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
