import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPageServices } from '@/test/services';
import { AlertDialog, Dialog } from './dialogs';
import { Sidebar, SidebarProvider } from './sidebar';

beforeEach(() => {
  freshPageServices();
  document.body.innerHTML = '';
});

type Body = (close: () => void) => ReactNode;

/** A list with one opener in it; the opener can be taken out of the page while the dialog is open. */
function Harness({
  dialog,
  dropOpener = false,
}: {
  dialog: (open: boolean, setOpen: (open: boolean) => void) => ReactNode;
  dropOpener?: boolean;
}) {
  const [open, setOpen] = useState(false);
  const [opened, setOpened] = useState(false);
  // Taken out once the dialog is open, as a deleted card is.
  useEffect(() => {
    if (open) setOpened(true);
  }, [open]);
  return (
    <>
      <button type="button">Before</button>
      <ul aria-label="Things">
        <li>
          <button type="button">Neighbour</button>
        </li>
        {dropOpener && opened ? null : (
          <li>
            <button type="button" onClick={() => setOpen(true)}>
              Opener
            </button>
          </li>
        )}
      </ul>
      {dialog(open, setOpen)}
    </>
  );
}

const cancelAndConfirm: Body = (close) => (
  <>
    <button type="button" onClick={close}>
      Go ahead
    </button>
    <button type="button" data-dialog-cancel onClick={close}>
      Cancel
    </button>
  </>
);
const answersOnly: Body = (close) => (
  <>
    <button type="button" onClick={close}>
      Disable
    </button>
    <button type="button" onClick={close}>
      OK
    </button>
  </>
);

function alert(actions: Body, extra: Partial<Parameters<typeof AlertDialog>[0]> = {}) {
  return function AlertCase(open: boolean, setOpen: (open: boolean) => void) {
    return (
      <AlertDialog
        open={open}
        onOpenChange={setOpen}
        title="Question"
        description="What the question is about."
        actions={actions(() => setOpen(false))}
        {...extra}
      />
    );
  };
}

function openFromOpener() {
  const opener = screen.getByRole('button', { name: 'Opener' });
  opener.focus();
  fireEvent.click(opener);
  return opener;
}

const active = () => document.activeElement as HTMLElement | null;

describe('dialogs take the focus on opening', () => {
  it.each([
    ['a confirmation goes to its Cancel', alert(cancelAndConfirm), 'Cancel'],
    ['a question with no safe answer goes to its text', alert(answersOnly), 'What the question is about.'],
    [
      'asked for its text, it skips a Cancel too',
      alert(cancelAndConfirm, { initialFocus: 'text' }),
      'What the question is about.',
    ],
    [
      'a field that takes the focus itself keeps it',
      alert(cancelAndConfirm, {
        children: <input aria-label="Type RESET" autoFocus />,
      }),
      'Type RESET',
    ],
  ])('%s', async (_name, dialog, wanted) => {
    render(<Harness dialog={dialog} />);
    openFromOpener();
    await screen.findByRole('alertdialog');
    await waitFor(() =>
      expect(active()?.getAttribute('aria-label') ?? active()?.textContent?.trim()).toBe(wanted),
    );
  });

  it('names the alert by its title and describes it by its text; Enter on the text answers nothing', async () => {
    render(<Harness dialog={alert(answersOnly)} />);
    openFromOpener();
    const dialog = await screen.findByRole('alertdialog', { name: 'Question' });
    expect(dialog).toHaveAccessibleDescription('What the question is about.');
    await waitFor(() => expect(active()?.textContent).toBe('What the question is about.'));
    // The focus rests on the text, never on an answer, so Enter answers nothing.
    fireEvent.keyDown(active()!, { key: 'Enter' });
    expect(screen.getByRole('alertdialog')).toBeInTheDocument();
  });
});

describe('dialogs give the focus back on closing', () => {
  it.each([
    ['an alert, by a button', alert(cancelAndConfirm), 'Go ahead'],
    ['an alert, by Escape', alert(cancelAndConfirm), 'Escape'],
  ])('%s: to the opener', async (_name, dialog, how) => {
    render(<Harness dialog={dialog} />);
    const opener = openFromOpener();
    await screen.findByRole('alertdialog');
    await waitFor(() => expect(active()?.textContent).toBe('Cancel'));
    if (how === 'Escape') fireEvent.keyDown(active()!, { key: 'Escape' });
    else fireEvent.click(screen.getByRole('button', { name: how }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await waitFor(() => expect(active()).toBe(opener));
  });

  it.each(['Close', 'Escape', 'Done'])('the dialog wrapper, by %s: to the opener', async (how) => {
    render(
      <Harness
        dialog={(open, setOpen) => (
          <Dialog open={open} onOpenChange={setOpen} title="Invite">
            <input aria-label="Code" />
            <button type="button" onClick={() => setOpen(false)}>
              Done
            </button>
          </Dialog>
        )}
      />,
    );
    const opener = openFromOpener();
    await screen.findByRole('dialog');
    await waitFor(() => expect(active()?.getAttribute('aria-label')).toBe('Code'));
    if (how === 'Escape') fireEvent.keyDown(active()!, { key: 'Escape' });
    else fireEvent.click(screen.getByRole('button', { name: how }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(active()).toBe(opener));
  });

  it('hands over to the page when the opener is gone and the page says where', async () => {
    const onOpenerGone = vi.fn(() => screen.getByRole('button', { name: 'Neighbour' }).focus());
    render(<Harness dropOpener dialog={alert(cancelAndConfirm, { onOpenerGone })} />);
    openFromOpener();
    await screen.findByRole('alertdialog');
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Opener' })).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: 'Go ahead' }));
    await waitFor(() => expect(onOpenerGone).toHaveBeenCalledTimes(1));
    expect(active()?.textContent).toBe('Neighbour');
  });

  it('goes to the list that held a vanished opener, never to the body', async () => {
    render(<Harness dropOpener dialog={alert(cancelAndConfirm)} />);
    openFromOpener();
    await screen.findByRole('alertdialog');
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Opener' })).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await waitFor(() => expect(active()).toBe(screen.getByRole('list', { name: 'Things' })));
  });

  it('opened with nothing focused, it leaves the focus in the main landmark', async () => {
    const main = document.createElement('main');
    main.id = 'zq-main';
    document.body.append(main);
    function Startup() {
      const [open, setOpen] = useState(true);
      return <>{alert(answersOnly)(open, setOpen)}</>;
    }
    await act(async () => {
      render(<Startup />, { container: main });
    });
    await waitFor(() => expect(active()?.textContent).toBe('What the question is about.'));
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await waitFor(() => expect(active()).toBe(main));
  });

  it('leaves the focus where the caller put it on closing', async () => {
    function WithFinalFocus() {
      const [open, setOpen] = useState(false);
      const [closed, setClosed] = useState(false);
      const elsewhere = useRef<HTMLButtonElement>(null);
      // As the factory reset does: its own target gets the focus once the dialog has closed.
      useEffect(() => {
        if (closed) elsewhere.current?.focus();
      }, [closed]);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Opener
          </button>
          <button type="button" ref={elsewhere}>
            Elsewhere
          </button>
          <AlertDialog
            open={open}
            onOpenChange={setOpen}
            title="Reset"
            actions={
              <button
                type="button"
                data-dialog-cancel
                onClick={() => {
                  setOpen(false);
                  setClosed(true);
                }}
              >
                Cancel
              </button>
            }
          />
        </>
      );
    }
    render(<WithFinalFocus />);
    openFromOpener();
    await screen.findByRole('alertdialog');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    // The dialog hands the focus back in a task queued as it unmounts; one queued after it runs
    // later, so by then the hand-back has happened and the caller's choice must still hold.
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(active()?.textContent).toBe('Elsewhere');
  });
});

describe('dialogs opened by a key, a list or another dialog', () => {
  it('keeps the rest of the key press that opened it from answering it', async () => {
    const closes = vi.fn();
    function KeyOpened() {
      const [open, setOpen] = useState(false);
      const close = () => {
        closes();
        setOpen(false);
      };
      return (
        <>
          <button type="button" onKeyDown={(event) => event.key === 'Enter' && setOpen(true)}>
            Opener
          </button>
          <AlertDialog
            open={open}
            onOpenChange={setOpen}
            title="Question"
            description="What the question is about."
            actions={
              // Stands for the browser's own activation, which a page can prevent: Enter clicks on
              // its keypress, Space on its keyup.
              <button
                type="button"
                data-dialog-cancel
                onKeyPress={(event) => !event.defaultPrevented && close()}
                onKeyUp={(event) => !event.defaultPrevented && close()}
              >
                Cancel
              </button>
            }
          />
        </>
      );
    }
    render(<KeyOpened />);
    fireEvent.keyDown(screen.getByRole('button', { name: 'Opener' }), { key: 'Enter', code: 'Enter' });
    await waitFor(() => expect(active()?.textContent).toBe('Cancel'));
    fireEvent.keyDown(active()!, { key: 'Enter', code: 'Enter', repeat: true });
    fireEvent.keyPress(active()!, { key: 'Enter', code: 'Enter', charCode: 13 });
    fireEvent.keyUp(active()!, { key: 'Enter', code: 'Enter' });
    expect(closes).not.toHaveBeenCalled();
    expect(screen.getByRole('alertdialog')).toBeInTheDocument();
    // A key pressed afresh answers it.
    fireEvent.keyDown(active()!, { key: 'Enter', code: 'Enter' });
    fireEvent.keyPress(active()!, { key: 'Enter', code: 'Enter', charCode: 13 });
    expect(closes).toHaveBeenCalledTimes(1);
  });

  it('chosen from a popup list, gives the focus back to the control that opened the list', async () => {
    function ListOpened() {
      const [list, setList] = useState(false);
      const [open, setOpen] = useState(false);
      const option = useRef<HTMLDivElement>(null);
      useEffect(() => {
        if (list) option.current?.focus();
      }, [list]);
      return (
        <>
          <button
            type="button"
            role="combobox"
            aria-label="Channel"
            aria-expanded={list}
            onClick={() => setList(true)}
          >
            Channel
          </button>
          {list ? (
            <div role="listbox" id="channels">
              <div
                ref={option}
                role="option"
                aria-selected={false}
                tabIndex={-1}
                onKeyDown={() => {
                  // The list goes as its choice is made, and the choice asks first.
                  setList(false);
                  setOpen(true);
                }}
              >
                Alpha
              </div>
            </div>
          ) : null}
          {alert(cancelAndConfirm)(open, setOpen)}
        </>
      );
    }
    render(<ListOpened />);
    const channel = screen.getByRole('combobox', { name: 'Channel' });
    channel.focus();
    fireEvent.click(channel);
    await waitFor(() => expect(active()?.textContent).toBe('Alpha'));
    fireEvent.keyDown(active()!, { key: 'Enter' });
    await waitFor(() => expect(active()?.textContent).toBe('Cancel'));
    fireEvent.keyDown(active()!, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await waitFor(() => expect(active()).toBe(channel));
  });

  it('opened after its control lost the focus (disabled while it works), gives it back there', async () => {
    function Checked() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button
            type="button"
            onClick={(event) => {
              // As a browser does with a focused control that becomes disabled.
              const button = event.currentTarget;
              button.disabled = true;
              button.blur();
              void Promise.resolve().then(() => {
                button.disabled = false;
                setOpen(true);
              });
            }}
          >
            Check
          </button>
          {alert(cancelAndConfirm)(open, setOpen)}
        </>
      );
    }
    render(<Checked />);
    const check = screen.getByRole('button', { name: 'Check' });
    check.focus();
    fireEvent.click(check);
    await waitFor(() => expect(active()?.textContent).toBe('Cancel'));
    fireEvent.click(screen.getByRole('button', { name: 'Go ahead' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await waitFor(() => expect(active()).toBe(check));
  });

  it('opened after the focus was moved away on purpose, does not send it back there', async () => {
    const main = document.createElement('main');
    main.id = 'zq-main';
    document.body.append(main);
    function Later() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button">Send to</button>
          <button type="button" onClick={() => setOpen(true)}>
            Ask
          </button>
          {alert(cancelAndConfirm)(open, setOpen)}
        </>
      );
    }
    await act(async () => {
      render(<Later />, { container: main });
    });
    const sendTo = screen.getByRole('button', { name: 'Send to' });
    sendTo.focus();
    // A press on the page's background: the focus is nowhere when a key opens the dialog.
    sendTo.blur();
    act(() => screen.getByRole('button', { name: 'Ask' }).click());
    await waitFor(() => expect(active()?.textContent).toBe('Cancel'));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await waitFor(() => expect(active()).toBe(main));
  });

  it('opened from a dialog that closes as it opens, gives the focus back to what opened the first', async () => {
    function Chained() {
      const [first, setFirst] = useState(false);
      const [second, setSecond] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setFirst(true)}>
            Connect
          </button>
          <Dialog open={first} onOpenChange={setFirst} title="Connect a phone">
            <button
              type="button"
              onClick={() => {
                setFirst(false);
                setSecond(true);
              }}
            >
              Configure
            </button>
          </Dialog>
          <Dialog open={second} onOpenChange={setSecond} title="Settings">
            <input aria-label="Port" />
          </Dialog>
        </>
      );
    }
    render(<Chained />);
    const connect = screen.getByRole('button', { name: 'Connect' });
    connect.focus();
    fireEvent.click(connect);
    fireEvent.click(await screen.findByRole('button', { name: 'Configure' }));
    await screen.findByRole('dialog', { name: 'Settings' });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Connect a phone' })).toBeNull());
    fireEvent.keyDown(active()!, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(active()).toBe(connect));
  });

  describe('the sidebar kit on a narrow window', () => {
    const wide = window.innerWidth;
    beforeEach(() => {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: 600 });
    });
    afterEach(() => {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: wide });
    });

    it.each(['Escape', 'Ctrl+B', 'a press outside'])(
      'opens as a sheet with Ctrl+B, takes the focus, and gives it back closed by %s',
      async (how) => {
        render(
          <SidebarProvider defaultOpen={false}>
            <button type="button">Opener</button>
            <Sidebar title="Sections">
              <button type="button">General</button>
            </Sidebar>
          </SidebarProvider>,
        );
        const opener = screen.getByRole('button', { name: 'Opener' });
        opener.focus();
        fireEvent.keyDown(opener, { key: 'b', code: 'KeyB', ctrlKey: true });
        fireEvent.keyUp(opener, { key: 'b', code: 'KeyB', ctrlKey: true });
        const sheet = await screen.findByRole('dialog', { name: 'Sections' });
        await waitFor(() => expect(sheet.contains(active())).toBe(true));
        if (how === 'Escape') fireEvent.keyDown(active()!, { key: 'Escape' });
        else if (how === 'Ctrl+B') fireEvent.keyDown(active()!, { key: 'b', code: 'KeyB', ctrlKey: true });
        else {
          fireEvent.pointerDown(document.body);
          fireEvent.pointerUp(document.body);
          fireEvent.click(document.body);
        }
        await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
        await waitFor(() => expect(active()).toBe(opener));
      },
    );
  });
});
