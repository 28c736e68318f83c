export default {
  nav: { history: 'History', devices: 'Devices', settings: 'Settings' },
  windowControls: { minimize: 'Minimize', maximize: 'Maximize', restore: 'Restore', close: 'Close' },
  common: {
    notifications: 'Notifications',
    dismissNotification: 'Dismiss toast',
    unknownSize: 'Unknown size',
    zeroBytes: '0 Bytes',
    close: 'Close',
  },
  clipboard: {
    time: {
      justNow: 'Just now',
      minutesAgo: '{{minutes}}m ago',
      hoursAgo: '{{hours}}h ago',
      daysAgo: '{{days}}d ago',
    },
  },
  settings: {
    title: 'Settings',
    sections: {
      general: {
        sound: {
          title: 'Sound',
          label: 'Interaction sound feedback',
          description: 'Play light cues for state changes, menu selection, and successful actions',
        },
      },
    },
  },
  setup: { title: 'Set up Morvessa' },
  upgradeProgress: {
    preparing: 'Starting the app',
    startupFailed: 'The app could not start',
    startupReady: 'The app is ready',
    startupCategory: 'Starting up',
    startingDescription: 'Connecting to the background service. The app will open when ready.',
    membershipRecovering: 'Recovering your space',
    membershipRecoveringDescription: 'Recovering member data. Keep at least one paired device online.',
    category: 'Local data upgrade',
    title: 'Upgrading your data',
    description: 'Larger histories may take a few minutes. The app will open automatically when ready.',
    retry: 'Retry upgrade',
    export: 'Export diagnostics',
  },
  startupFailure: {
    unavailable: 'Startup interrupted',
    title: 'Unable to start right now',
    description: 'The background service could not be reached. The app is temporarily unavailable.',
    retry: 'Retry',
    details: 'Error details',
  },
};
