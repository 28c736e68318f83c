import { act, fireEvent, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RelayProbeOutcome } from '@/api/daemon/settings';
import { toast } from '@/components/ui/toast-store';
import { renderSettings } from '@/test/setting-harness';
import { NetworkSection } from './NetworkSection';
import type { RelayProbeCredential } from './relay-probe';

// Whole sections render here; a busy machine must not turn them into timeouts.
vi.setConfig({ testTimeout: 30_000 });

let restartReplies: Array<{ ok: boolean; payload: unknown }>;

beforeEach(() => {
  vi.useFakeTimers();
  restartReplies = [];
  window.__ZQ_IPC__ = {
    postMessage: async (json: string) => {
      const call = JSON.parse(json) as { cmd: string };
      if (call.cmd === 'restart_daemon')
        return JSON.stringify(restartReplies.shift() ?? { ok: true, payload: null });
      return JSON.stringify({ ok: true, payload: null });
    },
  };
});
afterEach(() => {
  vi.useRealTimers();
  delete window.__ZQ_IPC__;
  toast.dismiss();
});

const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

function Leavable({ probe }: { probe?: Parameters<typeof NetworkSection>[0]['probe'] }) {
  const [shown, setShown] = useState(true);
  return (
    <>
      <button onClick={() => setShown(false)}>leave</button>
      {shown && <NetworkSection probe={probe} />}
    </>
  );
}

describe('network switches', () => {
  it('LAN-only on and off within 500 ms saves once with relay fallback allowed', async () => {
    const { services } = await renderSettings(<NetworkSection />);
    const lanOnly = screen.getByRole('switch', { name: 'LAN-only Mode' });
    fireEvent.click(lanOnly);
    expect(screen.getByText(/A background service restart is needed/)).toBeInTheDocument();
    await advance(200);
    fireEvent.click(lanOnly);
    await advance(499);
    expect(services.saves).toEqual([]);
    await advance(1);
    expect(services.saves).toHaveLength(1);
    expect(services.saves[0]?.network?.allowRelayFallback).toBe(true);
    // The answer said no restart is needed, so the banner follows it.
    expect(screen.queryByText(/A background service restart is needed/)).toBeNull();
  });

  it('two switches changed within 500 ms go out in one save', async () => {
    const { services } = await renderSettings(<NetworkSection />);
    services.nextSave.push({ restartRequired: true });
    fireEvent.click(screen.getByRole('switch', { name: 'LAN-only Mode' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Allow overlay network addresses' }));
    await advance(500);
    expect(services.saves).toHaveLength(1);
    expect(services.saves[0]?.network).toMatchObject({
      allowRelayFallback: false,
      allowOverlayNetworkAddrs: true,
    });
    expect(screen.getByText(/A background service restart is needed/)).toBeInTheDocument();
  });

  it('leaving the section within 500 ms still saves the change', async () => {
    const { services } = await renderSettings(<Leavable />);
    fireEvent.click(screen.getByRole('switch', { name: 'Allow overlay network addresses' }));
    await advance(100);
    fireEvent.click(screen.getByText('leave'));
    await advance(0);
    expect(services.saves).toHaveLength(1);
    expect(services.saves[0]?.network?.allowOverlayNetworkAddrs).toBe(true);
  });

  it('a failed save keeps the section, shows the stored value and the save error for 5 s', async () => {
    const { services } = await renderSettings(<NetworkSection />);
    services.nextSave.push('fail');
    fireEvent.click(screen.getByRole('switch', { name: 'LAN-only Mode' }));
    await advance(500);
    expect(screen.queryByTestId('settings-load-error')).toBeNull();
    expect(screen.getByTestId('network-save-error')).toHaveTextContent(
      'Save failed: daemon went away. Reverted to the previous setting.',
    );
    expect(screen.getByRole('switch', { name: 'LAN-only Mode' })).toHaveAttribute('aria-checked', 'false');
    await advance(5000);
    expect(screen.queryByTestId('network-save-error')).toBeNull();
  });
});

describe('restart banner', () => {
  it('a successful restart shows "Restart complete" for 1.5 s', async () => {
    const { services } = await renderSettings(<NetworkSection />);
    services.nextSave.push({ restartRequired: true });
    fireEvent.click(screen.getByRole('switch', { name: 'LAN-only Mode' }));
    await advance(500);
    fireEvent.click(screen.getByRole('button', { name: 'Restart now' }));
    await advance(0);
    expect(screen.getByText('Restart complete')).toBeInTheDocument();
    await advance(1499);
    expect(screen.getByText('Restart complete')).toBeInTheDocument();
    await advance(1);
    expect(screen.queryByText('Restart complete')).toBeNull();
    expect(screen.queryByText(/A background service restart is needed/)).toBeNull();
  });

  it('a failed restart keeps the banner with retry and dismiss', async () => {
    const { services } = await renderSettings(<NetworkSection />);
    services.nextSave.push({ restartRequired: true });
    restartReplies.push({ ok: false, payload: { code: 'InternalError', message: 'spawn failed' } });
    fireEvent.click(screen.getByRole('switch', { name: 'LAN-only Mode' }));
    await advance(500);
    fireEvent.click(screen.getByRole('button', { name: 'Restart now' }));
    await advance(0);
    expect(screen.getByText(/Background service restart failed/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Retry' })).toBeEnabled();
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss restart notice' }));
    expect(screen.queryByText(/Background service restart failed/)).toBeNull();
    expect(screen.getByRole('button', { name: 'Restart now' })).toBeInTheDocument();
  });
});

describe('custom relays', () => {
  function probeWith(outcome: RelayProbeOutcome) {
    return vi.fn(async (_url: string, _credential: RelayProbeCredential) => outcome);
  }

  it('an empty list offers one row that cannot be removed, and the add button waits for it', async () => {
    await renderSettings(<NetworkSection probe={probeWith({ kind: 'success', latencyMs: 3 })} />);
    expect(screen.getAllByTestId('relay-editor')).toHaveLength(1);
    expect(screen.queryByRole('button', { name: 'Remove relay node 1' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Add relay node' })).toBeDisabled();
  });

  it('a new relay saves only after a probe of its current address, trimmed', async () => {
    const probe = probeWith({ kind: 'success', latencyMs: 42 });
    const { services } = await renderSettings(<NetworkSection probe={probe} />);
    const save = () => screen.getByRole('button', { name: 'Save relay node' });
    fireEvent.change(screen.getByLabelText('Address'), { target: { value: '  https://relay.test/  ' } });
    expect(save()).toBeDisabled();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Test availability' }));
    });
    expect(probe).toHaveBeenLastCalledWith('https://relay.test/', { mode: 'none' });
    expect(screen.getByText('Handshake succeeded (42 ms)')).toBeInTheDocument();
    expect(save()).toBeEnabled();
    fireEvent.change(screen.getByLabelText('Address'), { target: { value: 'https://relay.test/x' } });
    expect(save()).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Address'), { target: { value: ' https://relay.test/ ' } });
    fireEvent.change(screen.getByLabelText('Relay access token 1'), { target: { value: 'sekrit' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Test availability' }));
    });
    expect(probe).toHaveBeenLastCalledWith('https://relay.test/', {
      mode: 'override',
      accessToken: 'sekrit',
    });
    await act(async () => {
      fireEvent.click(save());
    });
    expect(services.mutations).toEqual([
      { action: 'add', url: 'https://relay.test/', credential: { action: 'set', accessToken: 'sekrit' } },
    ]);
    expect(screen.getByText('Access token saved')).toBeInTheDocument();
  });

  it('a saved relay probes with its stored token until its address changes', async () => {
    const probe = probeWith({ kind: 'timeout' });
    const { services, store } = await renderSettings(<NetworkSection probe={probe} />);
    services.relays = [{ url: 'https://kept.test/', credentialConfigured: true }];
    await act(async () => {
      await store.reloadCustomRelays();
    });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Test availability' }));
    });
    expect(probe).toHaveBeenLastCalledWith('https://kept.test/', { mode: 'stored' });
    expect(screen.getByText('Probe timed out after 5 seconds')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Address'), { target: { value: 'https://moved.test/' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Test availability' }));
    });
    expect(probe).toHaveBeenLastCalledWith('https://moved.test/', { mode: 'none' });
  });

  it('a duplicate shows its text on the error line for 5 s and nothing under the editor', async () => {
    const { services } = await renderSettings(
      <NetworkSection probe={probeWith({ kind: 'success', latencyMs: 1 })} />,
    );
    services.relayRejections.push('duplicate');
    fireEvent.change(screen.getByLabelText('Address'), { target: { value: 'https://dup.test/' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Test availability' }));
    });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Save relay node' }));
    });
    const line = screen.getByTestId('network-save-error');
    expect(line).toHaveTextContent('Relay URL already exists: https://dup.test/.');
    expect(screen.getAllByText(/Relay URL already exists/)).toHaveLength(1);
    await advance(4999);
    expect(screen.getByTestId('network-save-error')).toBeInTheDocument();
    await advance(1);
    expect(screen.queryByTestId('network-save-error')).toBeNull();
  });

  it('a probe that cannot run at all says so', async () => {
    const probe = vi.fn(async () => {
      throw new Error('404');
    });
    await renderSettings(<NetworkSection probe={probe} />);
    fireEvent.change(screen.getByLabelText('Address'), { target: { value: 'https://x.test/' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Test availability' }));
    });
    expect(screen.getByText('Relay testing is not available in this runtime.')).toBeInTheDocument();
  });
});
