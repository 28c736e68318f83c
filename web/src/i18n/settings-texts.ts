/** Texts of the Settings page: its framework, the general and sync sections and the network section. */
const en = {
  nav: { back: 'Back' },
  devices: {
    settings: {
      badges: {
        experimental: 'Experimental',
        experimentalTooltip:
          'This feature is experimental — its behavior may change or be unstable in future releases.',
        comingSoon: 'Coming Soon',
      },
    },
  },
  settings: {
    categories: {
      general: 'General',
      appearance: 'Appearance',
      shortcuts: 'Shortcuts',
      quickPanel: 'Quick Panel',
      sync: 'Sync',
      security: 'Security & Privacy',
      network: 'Network',
      storage: 'Storage',
      about: 'About',
    },
    pageDescriptions: {
      general: 'Configure startup, language, sound, and diagnostics.',
      appearance: 'Adjust your theme, colors, and display.',
      shortcuts: 'Customize keyboard shortcuts for common actions.',
      quickPanel: 'Choose how to open and position the quick panel.',
      sync: 'Manage clipboard and file synchronization.',
      security: 'Manage automatic unlocking on this device.',
      network: 'Configure connections, relay servers, and transfer performance.',
      storage: 'Check space usage and manage history and caches.',
      about: 'View the app version, updates, and project information.',
    },
    sectionHeadings: { syncBehavior: 'Sync behavior' },
    restartBanner: {
      restartButton: 'Restart now',
      restartingButton: 'Restarting…',
      successMessage: 'Restart complete',
      dismissAriaLabel: 'Dismiss restart notice',
      retryButton: 'Retry',
    },
    sections: {
      general: {
        saveError: 'Failed to save setting',
        deviceName: {
          label: 'Device Name',
          description: 'Distinguish this device from your other devices.',
          placeholder: 'Enter device name',
        },
      },
      sync: {
        loadError: 'Failed to load settings:',
        syncEnabled: {
          label: 'Enable sync',
          description: 'Allow content to be synchronized between devices.',
        },
        autoSync: {
          label: 'Auto sync',
          description: 'Automatically send new clipboard content to your other devices.',
        },
        syncOnRestore: {
          label: 'Sync on restore',
          description:
            'When you restore a past clipboard entry, make it the active clipboard on your other devices too. Off by default.',
        },
        syncFrequency: {
          label: 'Sync frequency',
          description: 'Control how often Morvessa checks for new content',
          realtime: 'Real-time',
          '30s': 'Every 30s',
          '1m': 'Every minute',
          '5m': 'Every 5 minutes',
          '15m': 'Every 15 minutes',
        },
        fileSync: {
          title: 'File Sync',
          enable: { label: 'Enable file sync', description: 'Sync copied files between devices over LAN' },
          autoSaveDir: { label: 'File storage location' },
          smallFileThreshold: {
            label: 'Immediate transfer threshold',
            description:
              'Files smaller than this are transferred immediately; larger files sync metadata only',
            unit: 'MB',
            errors: {
              invalid: 'Must be a positive number',
              range: 'Must be between 1 and 1000 MB',
              exceedsMax: 'Must be less than max file size',
            },
          },
          maxFileSize: {
            label: 'Maximum file size',
            description: 'Files larger than this will not be synced',
            errors: { invalid: 'Must be a positive number', range: 'Must be between 1 and 10240 MB (10 GB)' },
          },
          cacheQuota: {
            label: 'Per-device cache quota',
            description: 'Maximum disk space for cached files from each device',
            errors: { invalid: 'Must be a positive number', range: 'Must be between 50 and 10240 MB' },
          },
          retentionPeriod: {
            label: 'File retention period',
            description: 'Cached files are removed after this duration',
            unit: 'hours',
            errors: {
              invalid: 'Must be a positive number',
              range: 'Must be between 1 and 720 hours (30 days)',
            },
          },
          autoCleanup: {
            label: 'Auto-cleanup',
            description: 'Automatically remove expired cached files on startup',
          },
        },
      },
      network: {
        loadError: 'Failed to load settings:',
        groups: { connection: 'Connection', relays: 'Relay servers', performance: 'Transfer performance' },
        lanOnly: {
          label: 'LAN-only Mode',
          description:
            'Disable public-relay fallback. Devices sync only over the same local network. Takes effect after restart.',
          infoIconAriaLabel:
            'View the list of requests that still reach the internet when LAN-only Mode is on',
          saveError: 'Save failed: {{message}}. Reverted to the previous setting.',
          disclosure: {
            title: 'Requests that still reach the internet with LAN-only Mode on',
            intro:
              'The following 4 request types are controlled by independent modules and are not affected by LAN-only Mode:',
            rendezvous: {
              title: 'First-pairing rendezvous',
              description:
                'Pairing a new device still contacts the Morvessa rendezvous service to exchange NodeIds. Once paired, day-to-day sync no longer uses it.',
            },
            telemetry: {
              title: 'Telemetry',
              description:
                'Telemetry is controlled independently by General → Telemetry, not by LAN-only Mode. To disable it, go to the General section.',
            },
            pkarr: {
              title: 'pkarr DHT NodeId resolution',
              description:
                'Cross-subnet connections resolve peer NodeIds via the public pkarr DHT, similar in nature to DNS. Disabling it would drop cross-subnet connection rate from ~90% to near zero.',
            },
            autoUpdate: {
              title: 'Auto-update GitHub check',
              description:
                'Controlled independently by General → Auto-update, which queries the GitHub Release API for new versions.',
            },
          },
        },
        allowOverlayAddrs: {
          label: 'Allow overlay network addresses',
          description:
            'Off by default. Enable when both peers share the same VPN (e.g. Tailscale) so connections can use that overlay network. Takes effect after restart.',
          infoIconAriaLabel: 'Learn what overlay network addresses are and when to enable this option',
          saveError: 'Save failed: {{message}}. Reverted to the previous setting.',
          disclosure: {
            title: 'About overlay network addresses',
            intro:
              'When establishing direct connections, your machine has multiple IP addresses (real LAN, VPN tunnels, etc.). "Overlay network addresses" refers to virtual NIC IPs created by VPN software:',
            covered: {
              title: 'What this affects',
              description:
                "Specifically the CGNAT range 100.64.0.0/10 (Tailscale's default IPv4) and the Tailscale IPv6 ULA fd7a:115c:a1e0::/48. Clash fake-ip (198.18.0.0/15) and link-local (169.254.0.0/16) are always filtered regardless of this setting.",
            },
            whyOff: {
              title: 'Why off by default',
              description:
                'When two peers are not in the same VPN, publishing virtual-NIC IPs as connection candidates wastes path-validation budget on dead candidates and slows the real direct connection.',
            },
            whenOn: {
              title: 'When to turn on',
              description:
                'Turn on if both peers are in the same Tailscale tailnet (or another shared overlay) and direct LAN/Internet paths are blocked, but the overlay route works. iroh will then use the overlay path as a connection candidate.',
            },
            tradeoff: {
              title: 'Trade-off',
              description:
                "If only one peer has the VPN — or peers are in different tailnets — turning this on makes connections slower but doesn't outright break them (relay fallback still works). If unsure, leave it off.",
            },
          },
        },
        customRelays: {
          description:
            'Add one or more iroh relay URLs. Leave empty to use the default relays. LAN-only Mode preserves this list but does not use it. Takes effect after restart.',
          rowLabel: 'Relay node {{index}}',
          urlLabel: 'Address',
          tokenLabel: 'Access token (optional)',
          addButton: 'Add relay node',
          testButton: 'Test availability',
          testHint: 'The test uses the access token currently entered, without saving it.',
          saveButton: 'Save relay node',
          removeSavedToken: 'Remove saved access token',
          cancelRemoveSavedToken: 'Keep saved access token',
          pendingTokenRemoval: 'The access token will be removed when you save this relay.',
          itemAriaLabel: 'Custom relay node {{index}}',
          removeAriaLabel: 'Remove relay node {{index}}',
          loadError: 'Could not load custom relays.',
          loading: 'Loading custom relays…',
          retry: 'Retry',
          saveError: 'Failed to save custom relays: {{message}}. Reverted to the previous setting.',
          invalidUrl: 'Invalid relay URL: {{url}}. Enter an http or https URL.',
          duplicateUrl: 'Relay URL already exists: {{url}}.',
          notFound: 'This relay no longer exists: {{url}}. The list has been refreshed.',
          deleteCredentialAfterAddress:
            'Save the new relay address first, then remove its saved access token.',
          testSuccess: 'Handshake succeeded ({{latencyMs}} ms)',
          testErrors: {
            invalidUrl: 'Invalid relay URL: {{message}}',
            dns: 'Cannot resolve relay host: {{message}}',
            tls: 'TLS handshake failed: {{message}}',
            handshake: 'iroh-relay handshake failed: {{message}}',
            timeout: 'Probe timed out after 5 seconds',
            other: 'Probe failed: {{message}}',
            unavailable: 'Relay testing is not available in this runtime.',
          },
          credentials: {
            configured: 'Access token saved',
            notConfigured: 'No access token saved',
            placeholder: 'Enter a new access token',
            inputAriaLabel: 'Relay access token {{index}}',
            toggleVisibility: 'Show or hide access token',
            saveError: 'Could not save the access token: {{message}}',
          },
        },
        congestionController: {
          label: 'Congestion controller',
          description:
            'Algorithm for network flow control. CUBIC works best on local and well-provisioned networks; BBR3 may perform better on long-distance or lossy links. Takes effect after restart.',
          recommended: 'recommended',
        },
        restartBanner: {
          message: 'Network settings changed. A background service restart is needed to apply.',
          errorMessage: 'Background service restart failed. Please retry or restart the app manually.',
        },
      },
    },
  },
};

export type SettingsTexts = typeof en;

export const settingsTextsEn: SettingsTexts = en;
