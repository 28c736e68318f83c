/** The action bar's "Send to" button and its menu of paired devices. */
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LoaderCircle, Send } from 'lucide-react';
import { useResendAction } from '@/hooks/history/useResendAction';
import { useAppSelector } from '@/store';
import { cn } from '@/lib/cn';

export function ClipboardSendMenu({ entryId, disabled }: { entryId: string; disabled?: boolean }) {
  const { t } = useTranslation();
  const members = useAppSelector((state) => state.devices.spaceMembers);
  const resend = useResendAction();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const busy = resend.isEntryInFlight(entryId);
  const anyConnected = members.some((member) => member.connected);
  const anyPeerBusy = resend.hasAnyPeerInFlight(entryId);

  useEffect(() => {
    if (!open) return;
    const close = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', close);
    return () => document.removeEventListener('pointerdown', close);
  }, [open]);

  const itemClass =
    'hover:bg-foreground/6 flex w-full items-center rounded-md px-2 py-1.5 text-left text-sm disabled:pointer-events-none disabled:opacity-50';
  return (
    <div ref={root} className="relative">
      <button
        type="button"
        disabled={disabled}
        onClick={() => setOpen((value) => !value)}
        className="hover:bg-foreground/6 inline-flex items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-sm disabled:opacity-50"
        aria-haspopup="menu"
        aria-expanded={open}
      >
        {busy ? <LoaderCircle className="size-4 animate-spin" /> : <Send className="size-4" />}
        {t('clipboard.contextMenu.send')}
      </button>
      {open && (
        <div
          role="menu"
          className="bg-card zq-menu-shadow absolute bottom-full left-0 z-50 mb-2 w-56 rounded-xl border p-1"
        >
          <div className="text-muted-foreground px-2 py-1 text-xs">{t('clipboard.contextMenu.send')}</div>
          {members.length === 0 ? (
            <button type="button" role="menuitem" disabled className={itemClass}>
              {t('clipboard.contextMenu.sendNoDevices')}
            </button>
          ) : (
            <>
              <button
                type="button"
                role="menuitem"
                disabled={busy || !anyConnected || anyPeerBusy}
                className={itemClass}
                onClick={() => {
                  setOpen(false);
                  void resend.resendAll(entryId);
                }}
              >
                {t('clipboard.contextMenu.sendAll')}
              </button>
              <div className="bg-border my-1 h-px" />
              <div className="max-h-[15rem] overflow-y-auto">
                {members.map((member) => (
                  <button
                    key={member.peerId}
                    type="button"
                    role="menuitem"
                    disabled={busy || !member.connected || resend.isPeerInFlight(entryId, member.peerId)}
                    className={cn(itemClass)}
                    onClick={() => {
                      setOpen(false);
                      void resend.resendToPeer(entryId, member.peerId);
                    }}
                  >
                    {member.deviceName}
                  </button>
                ))}
              </div>
            </>
          )}
        </div>
      )}
    </div>
  );
}
