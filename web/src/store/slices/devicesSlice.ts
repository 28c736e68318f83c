/**
 * What the pages know about this device and the members of its space. Daemon failures are kept
 * as the texts (or text keys) the views show; data already loaded stays when a call fails.
 */
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';
import {
  getLocalDeviceInfo,
  getMemberSyncPreferences,
  getPairedPeers,
  getSpaceProtection,
  updateMemberSyncPreferences as patchMemberSyncPreferences,
  type ContentTypes,
  type MemberSyncPreferences,
  type MemberSyncPreferencesPatch,
  type PairedPeer,
  type SpaceProtection,
} from '@/api/daemon/members';
import {
  getNetworkRecoveryStatus,
  recoverNetwork,
  refreshPresence,
  type NetworkRecoveryStatus,
} from '@/api/daemon/system';
import { emitDeviceSyncChanged } from '@/lib/device-sync-events';

export type ConnectionChannel = PairedPeer['channel'];
export type SpaceMember = PairedPeer;
export interface LocalDeviceInfo {
  peerId: string;
  deviceName: string;
}
export interface PresenceRefreshResult {
  total: number;
  online: number;
  offline: number;
  errors: number;
}
export type ConnectionRefresh =
  | { status: 'idle' | 'checking' | 'failed' }
  | { status: 'complete' | 'list-failed'; report: PresenceRefreshResult };
export type ConnectionRefreshTrigger = 'automatic' | 'manual';

export interface DevicesState {
  connectionRefresh: ConnectionRefresh;
  connectionRefreshTrigger: ConnectionRefreshTrigger;
  localDevice: LocalDeviceInfo | null;
  localDeviceLoading: boolean;
  localDeviceError: string | null;
  spaceMembers: SpaceMember[];
  spaceMembersLoading: boolean;
  spaceMembersError: string | null;
  spaceProtection: SpaceProtection | null;
  spaceProtectionLoading: boolean;
  spaceProtectionError: string | null;
  networkRecovery: NetworkRecoveryStatus | null;
  networkRecoveryError: string | null;
  networkRecoveryRequestId: string | null;
  memberSyncPreferences: Record<string, MemberSyncPreferences>;
  memberSyncPreferencesLoading: Record<string, boolean>;
}

export const initialDevicesState: DevicesState = {
  connectionRefresh: { status: 'idle' },
  connectionRefreshTrigger: 'automatic',
  localDevice: null,
  localDeviceLoading: false,
  localDeviceError: null,
  spaceMembers: [],
  spaceMembersLoading: false,
  spaceMembersError: null,
  spaceProtection: null,
  spaceProtectionLoading: false,
  spaceProtectionError: null,
  networkRecovery: null,
  networkRecoveryError: null,
  networkRecoveryRequestId: null,
  memberSyncPreferences: {},
  memberSyncPreferencesLoading: {},
};

// Text keys, like their neighbours: the pages show them in the interface language.
export const LOCAL_DEVICE_ERROR = 'devices.loadErrors.localDevice';
export const SPACE_MEMBERS_ERROR = 'devices.loadErrors.spaceMembers';
export const PROTECTION_STATUS_ERROR = 'devices.protection.errors.statusFailed';
export const RECOVERY_STATUS_ERROR = 'devices.networkRecovery.errors.statusFailed';
export const RECOVERY_REQUEST_ERROR = 'devices.networkRecovery.errors.requestFailed';
export const FETCH_PREFERENCES_ERROR = 'Failed to fetch member sync preferences';
export const UPDATE_PREFERENCES_ERROR = 'Failed to update member sync preferences';

type DevicesRoot = { devices: DevicesState };

export const fetchLocalDeviceInfo = createAsyncThunk<LocalDeviceInfo, void, { rejectValue: string }>(
  'devices/fetchLocalInfo',
  async (_arg, { rejectWithValue }) => {
    try {
      return await getLocalDeviceInfo();
    } catch {
      return rejectWithValue(LOCAL_DEVICE_ERROR);
    }
  },
);

export const fetchSpaceMembers = createAsyncThunk<SpaceMember[], void, { rejectValue: string }>(
  'devices/fetchSpaceMembers',
  async (_arg, { rejectWithValue }) => {
    try {
      return await getPairedPeers();
    } catch {
      return rejectWithValue(SPACE_MEMBERS_ERROR);
    }
  },
);

export const fetchSpaceProtection = createAsyncThunk<SpaceProtection, void, { rejectValue: string }>(
  'devices/fetchSpaceProtection',
  async (_arg, { rejectWithValue }) => {
    try {
      return await getSpaceProtection();
    } catch {
      return rejectWithValue(PROTECTION_STATUS_ERROR);
    }
  },
);

export const fetchNetworkRecoveryStatus = createAsyncThunk<
  NetworkRecoveryStatus,
  void,
  { rejectValue: string }
>('devices/fetchNetworkRecoveryStatus', async (_arg, { rejectWithValue }) => {
  try {
    return await getNetworkRecoveryStatus();
  } catch {
    return rejectWithValue(RECOVERY_STATUS_ERROR);
  }
});

export const requestNetworkRecovery = createAsyncThunk<NetworkRecoveryStatus, void, { rejectValue: string }>(
  'devices/requestNetworkRecovery',
  async (_arg, { rejectWithValue }) => {
    try {
      return await recoverNetwork();
    } catch {
      return rejectWithValue(RECOVERY_REQUEST_ERROR);
    }
  },
);

export const fetchMemberSyncPreferences = createAsyncThunk<
  { deviceId: string; preferences: MemberSyncPreferences },
  string,
  { rejectValue: string }
>('devices/fetchMemberSyncPreferences', async (deviceId, { rejectWithValue }) => {
  try {
    return { deviceId, preferences: await getMemberSyncPreferences(deviceId) };
  } catch {
    return rejectWithValue(FETCH_PREFERENCES_ERROR);
  }
});

export const updateMemberSyncPreferences = createAsyncThunk<
  { deviceId: string; preferences: MemberSyncPreferences },
  { deviceId: string; patch: MemberSyncPreferencesPatch },
  { rejectValue: string }
>('devices/updateMemberSyncPreferences', async ({ deviceId, patch }, { rejectWithValue }) => {
  let preferences: MemberSyncPreferences;
  try {
    preferences = await patchMemberSyncPreferences(deviceId, patch);
  } catch {
    return rejectWithValue(UPDATE_PREFERENCES_ERROR);
  }
  await emitDeviceSyncChanged(deviceId);
  return { deviceId, preferences };
});

/**
 * One connection check per store: the presence probe, then the member list. A manual request
 * joins an automatic check in flight and gets its result.
 */
const checksInFlight = new WeakMap<object, Promise<ConnectionRefresh>>();

export const refreshDeviceConnections = createAsyncThunk<
  ConnectionRefresh,
  ConnectionRefreshTrigger | undefined,
  { state: DevicesRoot }
>(
  'devices/refreshConnections',
  (_trigger, { dispatch, extra, getState }) => {
    // The store's getState function is the same object for its whole life; it keys the check.
    const key = (extra as object | undefined) ?? getState;
    const running = checksInFlight.get(key);
    if (running) return running;
    const check = (async (): Promise<ConnectionRefresh> => {
      const report = await refreshPresence();
      try {
        const members = await getPairedPeers();
        dispatch(devicesSlice.actions.setSpaceMembers(members));
        dispatch(devicesSlice.actions.clearSpaceMembersError());
        return { status: 'complete', report };
      } catch {
        return { status: 'list-failed', report };
      }
    })();
    checksInFlight.set(key, check);
    const forget = () => {
      if (checksInFlight.get(key) === check) checksInFlight.delete(key);
    };
    check.then(forget, forget);
    return check;
  },
  {
    condition: (trigger, { getState }) => {
      const { connectionRefresh, connectionRefreshTrigger } = getState().devices;
      if (connectionRefresh.status !== 'checking') return true;
      return trigger === 'manual' && connectionRefreshTrigger === 'automatic';
    },
  },
);

function sameMember(a: SpaceMember, b: SpaceMember): boolean {
  return (
    a.peerId === b.peerId &&
    a.deviceName === b.deviceName &&
    a.pairingState === b.pairingState &&
    a.lastSeenAtMs === b.lastSeenAtMs &&
    a.connected === b.connected &&
    a.channel === b.channel &&
    a.connectionAddress === b.connectionAddress
  );
}

const CONTENT_KEYS: (keyof ContentTypes)[] = ['text', 'image', 'link', 'file', 'codeSnippet', 'richText'];

function samePreferences(a: MemberSyncPreferences, b: MemberSyncPreferences): boolean {
  return (
    a.sendEnabled === b.sendEnabled &&
    a.receiveEnabled === b.receiveEnabled &&
    CONTENT_KEYS.every(
      (key) =>
        a.sendContentTypes?.[key] === b.sendContentTypes?.[key] &&
        a.receiveContentTypes?.[key] === b.receiveContentTypes?.[key],
    )
  );
}

export const devicesSlice = createSlice({
  name: 'devices',
  initialState: initialDevicesState,
  reducers: {
    clearLocalDeviceError(state) {
      state.localDeviceError = null;
    },
    clearSpaceMembersError(state) {
      state.spaceMembersError = null;
    },
    setSpaceMembers(state, action: PayloadAction<SpaceMember[]>) {
      if (!Array.isArray(action.payload)) return;
      const previous = new Map(state.spaceMembers.map((member) => [member.peerId, member]));
      state.spaceMembers = action.payload.map((member) => {
        const old = previous.get(member.peerId);
        return old && sameMember(old, member) ? old : member;
      });
      state.spaceMembersLoading = false;
      state.spaceMembersError = null;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(fetchLocalDeviceInfo.pending, (state) => {
        state.localDeviceLoading = true;
        state.localDeviceError = null;
      })
      .addCase(fetchLocalDeviceInfo.fulfilled, (state, action) => {
        state.localDeviceLoading = false;
        state.localDevice = action.payload;
      })
      .addCase(fetchLocalDeviceInfo.rejected, (state, action) => {
        state.localDeviceLoading = false;
        state.localDeviceError = action.payload ?? LOCAL_DEVICE_ERROR;
      })
      .addCase(fetchSpaceMembers.pending, (state) => {
        if (state.spaceMembers.length === 0) state.spaceMembersLoading = true;
        state.spaceMembersError = null;
      })
      .addCase(fetchSpaceMembers.fulfilled, (state, action) => {
        state.spaceMembersLoading = false;
        state.spaceMembers = action.payload;
      })
      .addCase(fetchSpaceMembers.rejected, (state, action) => {
        state.spaceMembersLoading = false;
        state.spaceMembersError = action.payload ?? SPACE_MEMBERS_ERROR;
      })
      .addCase(fetchSpaceProtection.pending, (state) => {
        if (state.spaceProtection === null) state.spaceProtectionLoading = true;
      })
      .addCase(fetchSpaceProtection.fulfilled, (state, action) => {
        state.spaceProtectionLoading = false;
        state.spaceProtection = action.payload;
        state.spaceProtectionError = null;
      })
      .addCase(fetchSpaceProtection.rejected, (state, action) => {
        state.spaceProtectionLoading = false;
        state.spaceProtectionError = action.payload ?? PROTECTION_STATUS_ERROR;
      })
      .addCase(refreshDeviceConnections.pending, (state, action) => {
        state.connectionRefresh = { status: 'checking' };
        state.connectionRefreshTrigger = action.meta.arg ?? 'automatic';
      })
      .addCase(refreshDeviceConnections.fulfilled, (state, action) => {
        state.connectionRefresh = action.payload;
      })
      .addCase(refreshDeviceConnections.rejected, (state, action) => {
        if (action.meta.condition) return;
        state.connectionRefresh = { status: 'failed' };
      })
      .addCase(fetchMemberSyncPreferences.pending, (state, action) => {
        state.memberSyncPreferencesLoading[action.meta.arg] = true;
      })
      .addCase(fetchMemberSyncPreferences.fulfilled, (state, action) => {
        state.memberSyncPreferences[action.payload.deviceId] = action.payload.preferences;
        state.memberSyncPreferencesLoading[action.payload.deviceId] = false;
      })
      .addCase(fetchMemberSyncPreferences.rejected, (state, action) => {
        state.memberSyncPreferencesLoading[action.meta.arg] = false;
      })
      .addCase(updateMemberSyncPreferences.pending, (state, action) => {
        const { deviceId, patch } = action.meta.arg;
        const stored = state.memberSyncPreferences[deviceId];
        if (!stored || !patch) return;
        if (patch.sendEnabled !== undefined) stored.sendEnabled = patch.sendEnabled;
        if (patch.receiveEnabled !== undefined) stored.receiveEnabled = patch.receiveEnabled;
        if (patch.sendContentTypes) Object.assign(stored.sendContentTypes, patch.sendContentTypes);
        if (patch.receiveContentTypes) Object.assign(stored.receiveContentTypes, patch.receiveContentTypes);
      })
      .addCase(updateMemberSyncPreferences.fulfilled, (state, action) => {
        const { deviceId, preferences } = action.payload;
        const stored = state.memberSyncPreferences[deviceId];
        if (stored && samePreferences(stored, preferences)) return;
        state.memberSyncPreferences[deviceId] = preferences;
      });
    for (const thunk of [fetchNetworkRecoveryStatus, requestNetworkRecovery]) {
      builder
        .addCase(thunk.pending, (state, action) => {
          state.networkRecoveryRequestId = action.meta.requestId;
          state.networkRecoveryError = null;
        })
        .addCase(thunk.fulfilled, (state, action) => {
          if (state.networkRecoveryRequestId !== action.meta.requestId) return;
          state.networkRecovery = action.payload;
          state.networkRecoveryError = null;
          state.networkRecoveryRequestId = null;
        })
        .addCase(thunk.rejected, (state, action) => {
          if (state.networkRecoveryRequestId !== action.meta.requestId) return;
          state.networkRecoveryError = action.payload ?? null;
          state.networkRecoveryRequestId = null;
        });
    }
  },
});

export const { clearLocalDeviceError, clearSpaceMembersError, setSpaceMembers } = devicesSlice.actions;

/** A "peers.changed" snapshot as members; anything that is not a list changes nothing. */
export function membersFromPeerSnapshot(payload: unknown): SpaceMember[] | null {
  const peers = (payload as { peers?: unknown } | null)?.peers;
  if (!Array.isArray(peers)) return null;
  return peers
    .filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null)
    .filter((item) => typeof item.peerId === 'string')
    .map((item) => ({
      peerId: item.peerId as string,
      deviceName: typeof item.deviceName === 'string' ? item.deviceName : '',
      pairingState: typeof item.pairingState === 'string' ? item.pairingState : 'Trusted',
      lastSeenAtMs: null,
      connected: Boolean(item.connected),
      channel: (typeof item.channel === 'string' ? item.channel : 'unknown') as ConnectionChannel,
      connectionAddress: typeof item.connectionAddress === 'string' ? item.connectionAddress : null,
    }));
}
