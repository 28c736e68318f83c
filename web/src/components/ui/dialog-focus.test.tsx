import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPageServices } from '@/test/services';
import { AlertDialog, Dialog } from './dialogs';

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
