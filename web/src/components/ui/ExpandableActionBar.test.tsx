import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ExpandableActionBar } from './ExpandableActionBar';

function setup() {
  const onCopy = vi.fn();
  const onExpandedChange = vi.fn();
  render(
    <>
      <ExpandableActionBar
        onExpandedChange={onExpandedChange}
        items={[
          { id: 'copy', label: 'Copy', icon: <span>C</span>, onClick: onCopy },
          { id: 'pin', label: 'Pin', icon: <span>P</span> },
        ]}
      />
      <button type="button">elsewhere</button>
    </>,
  );
  return { onCopy, onExpandedChange, copy: screen.getByRole('button', { name: 'Copy' }) };
}

const tap = (element: HTMLElement) => {
  fireEvent.pointerDown(element, { pointerType: 'touch' });
  fireEvent.click(element);
};

describe('ExpandableActionBar', () => {
  it('never fires the action on the first tap of a collapsed bar, and does on the next', () => {
    const { onCopy, onExpandedChange, copy } = setup();
    tap(copy);
    expect(onCopy).not.toHaveBeenCalled();
    expect(onExpandedChange).toHaveBeenLastCalledWith(true);
    tap(copy);
    expect(onCopy).toHaveBeenCalledTimes(1);
  });

  it('acts on a mouse click or a keyboard activation at once', () => {
    const { onCopy, copy } = setup();
    fireEvent.pointerDown(copy, { pointerType: 'mouse' });
    fireEvent.click(copy);
    fireEvent.click(copy);
    expect(onCopy).toHaveBeenCalledTimes(2);
  });

  it('is not expanded by a touch sliding across it', () => {
    const { onExpandedChange, copy } = setup();
    fireEvent.pointerEnter(copy, { pointerType: 'touch', buttons: 1 });
    fireEvent.pointerLeave(copy, { pointerType: 'touch' });
    expect(onExpandedChange).not.toHaveBeenCalled();
  });

  it('expands when a mouse pointer enters', () => {
    const { onExpandedChange, copy } = setup();
    fireEvent.pointerEnter(copy, { pointerType: 'mouse', buttons: 0 });
    expect(onExpandedChange).toHaveBeenLastCalledWith(true);
  });

  it('closes a tap-expanded bar on an outside press and swallows that press', () => {
    const { onExpandedChange, copy } = setup();
    tap(copy);
    const elsewhere = screen.getByRole('button', { name: 'elsewhere' });
    const onElsewhere = vi.fn();
    elsewhere.addEventListener('click', onElsewhere);
    fireEvent.pointerDown(elsewhere, { pointerType: 'touch' });
    fireEvent.click(elsewhere);
    expect(onExpandedChange).toHaveBeenLastCalledWith(false);
    expect(onElsewhere).not.toHaveBeenCalled();
  });
});
