import { act, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { freshPageServices } from '@/test/services';
import { announcer } from './announcer-store';
import { LiveAnnouncer } from './LiveAnnouncer';

beforeEach(() => freshPageServices());

describe('live announcer', () => {
  it('is a polite status region before anything is said, and says each message once more when repeated', () => {
    render(<LiveAnnouncer />);
    const region = screen.getByRole('status');
    expect(region).toHaveAttribute('aria-live', 'polite');
    expect(region).toBeEmptyDOMElement();

    act(() => announcer.announce('Copied'));
    expect(region).toHaveTextContent(/^Copied$/);
    const first = region.firstElementChild;

    // The same words again are a new message: a fresh node, so a screen reader speaks it again.
    act(() => announcer.announce('Copied'));
    expect(region).toHaveTextContent(/^Copied$/);
    expect(region.firstElementChild).not.toBe(first);

    act(() => announcer.announce('Deleted'));
    expect(region).toHaveTextContent(/^Deleted$/);
    act(() => announcer.announce('  '));
    expect(region).toHaveTextContent(/^Deleted$/);
  });
});
