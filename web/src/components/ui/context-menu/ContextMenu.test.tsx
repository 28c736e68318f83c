import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuSub,
  ContextMenuSubContent,
  ContextMenuSubTrigger,
  ContextMenuTrigger,
  type ContextMenuTargetProps,
} from './ContextMenu';
import { keyboardAnchor, placeRootMenu, placeSubmenu } from './geometry';

afterEach(() => vi.useRealTimers());

function Menu({ onCopy = () => {}, keepOpen = false }: { onCopy?: () => void; keepOpen?: boolean }) {
  return (
    <ContextMenu>
      <ContextMenuTrigger>
        <div tabIndex={0}>target</div>
      </ContextMenuTrigger>
      <ContextMenuContent>
        <ContextMenuItem>Cut</ContextMenuItem>
        <ContextMenuItem onSelect={onCopy} closeOnSelect={!keepOpen}>
          Copy
        </ContextMenuItem>
        <ContextMenuItem disabled>Delete</ContextMenuItem>
        <ContextMenuItem>Paste</ContextMenuItem>
        <ContextMenuSub>
          <ContextMenuSubTrigger>Share</ContextMenuSubTrigger>
          <ContextMenuSubContent>
            <ContextMenuItem>Email</ContextMenuItem>
          </ContextMenuSubContent>
        </ContextMenuSub>
      </ContextMenuContent>
    </ContextMenu>
  );
}

const focused = () => (document.activeElement as HTMLElement | null)?.textContent;

describe('opening', () => {
  it('opens at the pointer on a right click', () => {
    render(<Menu />);
    fireEvent.contextMenu(screen.getByText('target'), { clientX: 40, clientY: 50 });
    expect(screen.getByRole('menu', { name: 'Context menu' })).toHaveAttribute('data-modality', 'pointer');
  });

  it('opens with the keyboard at once, without animation, and focuses the first item', async () => {
    render(<Menu />);
    fireEvent.keyDown(screen.getByText('target'), { key: 'F10', shiftKey: true });
    const menu = screen.getByRole('menu');
    expect(menu).toHaveAttribute('data-state', 'open');
    expect(menu.style.transition).toBe('none');
    await waitFor(() => expect(focused()).toBe('Cut'));
  });

  it('opens after a 520 ms touch press that stays within 10 px', () => {
    vi.useFakeTimers();
    render(<Menu />);
    const target = screen.getByText('target');
    fireEvent.pointerDown(target, { pointerType: 'touch', clientX: 10, clientY: 10 });
    fireEvent.pointerMove(target, { pointerType: 'touch', clientX: 16, clientY: 16 });
    act(() => vi.advanceTimersByTime(520));
    expect(screen.getByRole('menu')).toHaveAttribute('data-modality', 'touch');
  });

  it('opens no menu when the touch moves 11 px before 520 ms', () => {
    vi.useFakeTimers();
    render(<Menu />);
    const target = screen.getByText('target');
    fireEvent.pointerDown(target, { pointerType: 'touch', clientX: 10, clientY: 10 });
    fireEvent.pointerMove(target, { pointerType: 'touch', clientX: 21, clientY: 10 });
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('keys', () => {
  async function openWithKeyboard() {
    render(<Menu />);
    fireEvent.keyDown(screen.getByText('target'), { key: 'ContextMenu' });
    await waitFor(() => expect(focused()).toBe('Cut'));
    return screen.getByRole('menu');
  }

  it('moves over enabled items only, wrapping at both ends', async () => {
    const menu = await openWithKeyboard();
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    expect(focused()).toBe('Copy');
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    expect(focused()).toBe('Paste');
    fireEvent.keyDown(menu, { key: 'End' });
    expect(focused()).toBe('Share');
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    expect(focused()).toBe('Cut');
    fireEvent.keyDown(menu, { key: 'ArrowUp' });
    expect(focused()).toBe('Share');
  });

  it('type-ahead matches "co" quickly, and starts over after a 500 ms pause', async () => {
    const menu = await openWithKeyboard();
    vi.useFakeTimers();
    fireEvent.keyDown(menu, { key: 'c' });
    expect(focused()).toBe('Cut');
    fireEvent.keyDown(menu, { key: 'o' });
    expect(focused()).toBe('Copy');
    act(() => vi.advanceTimersByTime(501));
    fireEvent.keyDown(menu, { key: 'p' });
    expect(focused()).toBe('Paste');
  });

  it('Escape closes and returns focus to the trigger', async () => {
    const menu = await openWithKeyboard();
    fireEvent.keyDown(menu, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(focused()).toBe('target');
  });

  it('ArrowRight opens a submenu and ArrowLeft closes only it', async () => {
    const menu = await openWithKeyboard();
    fireEvent.keyDown(menu, { key: 'End' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowRight' });
    const menus = screen.getAllByRole('menu');
    expect(menus).toHaveLength(2);
    await waitFor(() => expect(focused()).toBe('Email'));
    fireEvent.keyDown(menus[1]!, { key: 'ArrowLeft' });
    expect(screen.getAllByRole('menu')).toHaveLength(1);
    expect(focused()).toBe('Share');
  });

  it('Tab closes the whole tree', async () => {
    const menu = await openWithKeyboard();
    fireEvent.keyDown(menu, { key: 'Tab' });
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('selection and dismissal', () => {
  it('runs the action and closes, unless told to stay open', () => {
    const onCopy = vi.fn();
    const { unmount } = render(<Menu onCopy={onCopy} />);
    fireEvent.contextMenu(screen.getByText('target'));
    fireEvent.click(screen.getByText('Copy'));
    expect(onCopy).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('menu')).toBeNull();
    unmount();
    render(<Menu onCopy={onCopy} keepOpen />);
    fireEvent.contextMenu(screen.getByText('target'));
    fireEvent.click(screen.getByText('Copy'));
    expect(screen.getByRole('menu')).toBeInTheDocument();
  });

  it('ignores a disabled item', () => {
    render(<Menu />);
    fireEvent.contextMenu(screen.getByText('target'));
    fireEvent.click(screen.getByText('Delete'));
    expect(screen.getByRole('menu')).toBeInTheDocument();
  });

  it.each([
    ['a press outside', () => fireEvent.pointerDown(document.body)],
    ['a resize', () => fireEvent(window, new Event('resize'))],
    ['a scroll', () => fireEvent.scroll(document)],
  ])('closes on %s', (_name, act) => {
    render(<Menu />);
    fireEvent.contextMenu(screen.getByText('target'));
    act();
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

/** A row component that passes the trigger's props on to its own root, as the history rows do. */
function Row({
  label,
  onOwnKey,
  ...target
}: { label: string; onOwnKey?: () => void } & ContextMenuTargetProps) {
  return (
    <div
      {...target}
      role="button"
      tabIndex={0}
      onKeyDown={(event) => {
        target.onKeyDown?.(event);
        onOwnKey?.();
      }}
    >
      {label}
    </div>
  );
}

function RowMenu({
  announce,
  before,
  onCopy,
}: {
  announce?: boolean;
  before?: ReactNode;
  onCopy?: () => void;
}) {
  return (
    <>
      {before}
      <ContextMenu>
        <ContextMenuTrigger announce={announce}>
          <Row label="row" />
        </ContextMenuTrigger>
        <ContextMenuContent>
          <ContextMenuItem onSelect={onCopy}>Copy</ContextMenuItem>
          <ContextMenuItem>Paste</ContextMenuItem>
        </ContextMenuContent>
      </ContextMenu>
    </>
  );
}

describe('the trigger', () => {
  it('puts its attributes and handlers on the wrapped element itself, with no element between', () => {
    const { container } = render(<RowMenu />);
    const row = screen.getByRole('button', { name: 'row' });
    expect(row.parentElement).toBe(container);
    expect(row).toHaveAttribute('aria-haspopup', 'menu');
    expect(row).toHaveAttribute('aria-expanded', 'false');
    fireEvent.contextMenu(row);
    expect(row).toHaveAttribute('aria-expanded', 'true');
  });

  it('leaves both attributes out when told not to announce, and still opens', () => {
    render(<RowMenu announce={false} />);
    const row = screen.getByText('row');
    expect(row).not.toHaveAttribute('aria-haspopup');
    expect(row).not.toHaveAttribute('aria-expanded');
    fireEvent.contextMenu(row);
    expect(screen.getByRole('menu')).toBeInTheDocument();
  });

  it("runs the wrapped element's own key handler as well", () => {
    const own = vi.fn();
    render(
      <ContextMenu>
        <ContextMenuTrigger>
          <Row label="row" onOwnKey={own} />
        </ContextMenuTrigger>
        <ContextMenuContent>
          <ContextMenuItem>Copy</ContextMenuItem>
        </ContextMenuContent>
      </ContextMenu>,
    );
    fireEvent.keyDown(screen.getByText('row'), { key: 'F10', shiftKey: true });
    expect(own).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('menu')).toBeInTheDocument();
  });
});

describe('focus return', () => {
  it.each([
    ['Escape', (menu: HTMLElement) => fireEvent.keyDown(menu, { key: 'Escape' })],
    ['Tab', (menu: HTMLElement) => fireEvent.keyDown(menu, { key: 'Tab' })],
    ['choosing an item', () => fireEvent.click(screen.getByText('Paste'))],
  ])('%s gives the focus back to where it was when the menu opened', async (_name, close) => {
    render(<RowMenu before={<input aria-label="search" />} />);
    const box = screen.getByRole('textbox', { name: 'search' });
    box.focus();
    // A press on a row that never takes the focus: the box keeps it while the menu opens.
    fireEvent.contextMenu(screen.getByText('row'));
    const menu = screen.getByRole('menu');
    await waitFor(() => expect(focused()).toBe('Copy'));
    close(menu);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(box);
  });

  it('the focus is back on the row before a chosen action runs', async () => {
    let focusedDuringAction: Element | null = null;
    render(<RowMenu onCopy={() => (focusedDuringAction = document.activeElement)} />);
    const row = screen.getByRole('button', { name: 'row' });
    row.focus();
    fireEvent.keyDown(row, { key: 'ContextMenu' });
    await waitFor(() => expect(focused()).toBe('Copy'));
    fireEvent.keyDown(document.activeElement!, { key: 'Enter' });
    expect(focusedDuringAction).toBe(row);
  });
});

describe('placement', () => {
  const viewport = { width: 800, height: 600 };
  it('keeps a root menu 8 px inside the viewport and above the point for side top', () => {
    expect(placeRootMenu({ x: 790, y: 590 }, { width: 200, height: 100 }, viewport, 'bottom')).toEqual({
      x: 592,
      y: 492,
    });
    expect(placeRootMenu({ x: 100, y: 300 }, { width: 200, height: 100 }, viewport, 'top')).toEqual({
      x: 100,
      y: 194,
    });
  });

  it('puts a submenu right of its trigger, or left when it would not fit', () => {
    const trigger = { left: 100, top: 200, width: 180, height: 30 };
    expect(placeSubmenu(trigger, { width: 160, height: 100 }, viewport)).toEqual({ x: 276, y: 194 });
    const nearEdge = { ...trigger, left: 600 };
    expect(placeSubmenu(nearEdge, { width: 160, height: 100 }, viewport)).toEqual({ x: 444, y: 194 });
  });

  it('anchors a keyboard opening 24 px in, at most half the width', () => {
    expect(keyboardAnchor({ left: 10, top: 20, width: 200, height: 40 })).toEqual({ x: 34, y: 40 });
    expect(keyboardAnchor({ left: 10, top: 20, width: 30, height: 40 })).toEqual({ x: 25, y: 40 });
  });
});
