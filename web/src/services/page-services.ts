/**
 * The one factory of a page's services. Each page entry calls it once and installs the result;
 * a test makes a fresh set the same way, so nothing carries over from one test to the next.
 */
import { BridgeEvents } from '@/lib/bridge-events';
import { DaemonClient } from '@/api/daemon/client';
import { BlobImageCache } from '@/api/daemon/image-cache';
import { createToastStore, type ToastApi, type ToastStore } from '@/components/ui/toast-store';
import { createAnnouncerStore, type Announcer, type AnnouncerStore } from '@/components/ui/announcer-store';
import { DaemonConnectionInfo } from '@/lib/daemon-connection-info';
import { DaemonStartupProgress } from '@/lib/daemon-startup-progress';
import { DaemonWsClient, type WebSocketFactory } from '@/lib/daemon-ws';
import { DaemonWsBootstrap } from '@/lib/daemon-ws-bootstrap';
import { IpcDiagnosticsSlot } from '@/lib/ipc-diagnostics';
import { LogRouting } from '@/lib/logger';
import { TelemetryGate } from '@/lib/telemetry-gate';
import { UiSound } from '@/lib/ui-sound';
import { createVisualEffectsStore, type VisualEffectsStore } from '@/lib/visual-effects';
import { SetupRealtimeStore } from '@/store/setupRealtimeStore';
import { DesktopThemeCache, type DesktopThemeDeps } from '@/lib/theme/desktop-theme';
import { ThemeTransitionOrigin } from '@/lib/theme/transition';
import { HistoryServices } from '@/hooks/history/history-services';
import { loadClipboardPreview } from '@/components/clipboard/preview/preview-loader';

export interface PageServices {
  /** Shell events and channels of this page. */
  readonly bridgeEvents: BridgeEvents;
  /** Where log records at information level and above are forwarded besides the console. */
  readonly logRouting: LogRouting;
  readonly telemetry: TelemetryGate;
  readonly ipcDiagnostics: IpcDiagnosticsSlot;
  readonly daemonClient: DaemonClient;
  readonly daemonWs: DaemonWsClient;
  readonly startupProgress: DaemonStartupProgress;
  readonly connectionInfo: DaemonConnectionInfo;
  readonly daemonWsBootstrap: DaemonWsBootstrap;
  readonly imageCache: BlobImageCache;
  readonly uiSound: UiSound;
  readonly visualEffects: VisualEffectsStore;
  /** The latest desktop theme snapshot this page accepted. */
  readonly desktopTheme: DesktopThemeCache;
  /** Where the next theme reveal starts. */
  readonly themeOrigin: ThemeTransitionOrigin;
  readonly toasts: { readonly toast: ToastApi; readonly store: ToastStore };
  /** Status messages for screen readers, spoken through the page's one live region. */
  readonly announcements: { readonly announcer: Announcer; readonly store: AnnouncerStore };
  readonly setupStore: SetupRealtimeStore;
  /** The history views' session snapshot, preview caches and resends in flight. */
  readonly history: HistoryServices;
  /** Stops timers, sockets and listeners; the services are not used afterwards. */
  dispose(): void;
}

export interface PageServicesOptions {
  /** Opens the daemon WebSocket; a test passes its fake socket here. */
  createSocket?: WebSocketFactory;
  /** The reconnect jitter's random source. */
  random?: () => number;
  /** Where the desktop theme comes from; a test passes its own snapshots. */
  desktopTheme?: DesktopThemeDeps;
}

export function createPageServices(options: PageServicesOptions = {}): PageServices {
  const bridgeEvents = new BridgeEvents();
  const daemonClient = new DaemonClient();
  const daemonWs = new DaemonWsClient(daemonClient, options.createSocket, options.random);
  const startupProgress = new DaemonStartupProgress();
  const connectionInfo = new DaemonConnectionInfo(startupProgress);
  const daemonWsBootstrap = new DaemonWsBootstrap({ daemonClient, daemonWs, connectionInfo, bridgeEvents });
  const setupStore = new SetupRealtimeStore();
  return {
    bridgeEvents,
    logRouting: new LogRouting(),
    telemetry: new TelemetryGate(),
    ipcDiagnostics: new IpcDiagnosticsSlot(),
    daemonClient,
    daemonWs,
    startupProgress,
    connectionInfo,
    daemonWsBootstrap,
    imageCache: new BlobImageCache(daemonClient),
    uiSound: new UiSound(),
    visualEffects: createVisualEffectsStore(),
    desktopTheme: new DesktopThemeCache(options.desktopTheme),
    themeOrigin: new ThemeTransitionOrigin(),
    toasts: createToastStore(),
    announcements: createAnnouncerStore(),
    setupStore,
    history: new HistoryServices(loadClipboardPreview),
    dispose() {
      setupStore.dispose();
      daemonWsBootstrap.dispose();
      daemonWs.disconnect();
      startupProgress.dispose();
      daemonClient.dispose();
      bridgeEvents.dispose();
    },
  };
}
