/** Texts of the first-run wizard and of the space switch and rebuild dialogs. */
const en = {
  setup: {
    page: { errors: { operationFailed: 'Operation failed. Please try again.' } },
    welcome: {
      title: 'Get started',
      subtitle: 'First, tell us where this device fits.',
      create: {
        title: 'This is my first device',
        description: 'Create an encrypted space, then connect another device to start syncing.',
        cta: 'Start new space',
      },
      join: {
        title: 'I already use Morvessa elsewhere',
        description: 'Get an invitation code from that device and connect this one.',
        cta: 'Join via pairing',
      },
      import: {
        divider: 'Move or recover',
        title: 'Move a device backup',
        description: 'Take over the backed-up device identity; the original device must stay offline.',
      },
      footer: 'No account required. Clipboard content stays on your own devices.',
    },
    initializeSpace: {
      title: 'Create your space',
      subtitle: 'Set a name for this device and choose a passphrase to protect the encrypted space.',
      labels: {
        deviceName: 'Device name',
        passphrase: 'Passphrase',
        passphraseConfirm: 'Confirm passphrase',
      },
      placeholders: {
        deviceName: 'e.g. MacBook Pro',
        passphrase: 'Enter a strong passphrase',
        passphraseConfirm: 'Re-enter your passphrase',
      },
      hint: "Save this passphrase somewhere safe — you'll need it on every device that joins this space.",
      actions: { back: 'Back', creating: 'Creating...', submit: 'Create space' },
      errors: {
        passphraseMismatch: 'Passphrases do not match',
        deviceNameRequired: 'Device name is required',
        alreadyInitialized: 'This device is already set up.',
        serviceUnavailable: 'Daemon is not ready yet. Please try again in a moment.',
        generic: 'Failed to create the space. Please try again.',
      },
    },
    spaceReady: {
      title: 'All set',
      subtitle: 'Your space is ready. Connect another device now to start syncing.',
      actions: { invite: 'Connect a device', inviting: 'Creating invitation...', later: 'Do this later' },
    },
    showInvitation: {
      status: 'Space created',
      title: 'Invite a new device',
      subtitle: 'Type this code on the joining device to add it to the space.',
      expiresIn: 'Expires in {{remaining}}',
      expired: 'Invitation expired',
      hint: 'Both devices must remain online while pairing.',
      hintExpired: 'The code is no longer valid. Cancel and start a new invitation.',
      actions: { cancel: 'Cancel invitation' },
    },
    invitationIssue: {
      errors: {
        networkNotStarted: 'The desktop service is still starting. Wait a moment, then try again.',
        noPublishableAddress:
          'This device has no usable network connection for pairing. Connect it to a network, then try again.',
        localPublicationFailed:
          'This device could not make the invitation available on the local network. Check its network connection, then try again.',
        directoryTransportFailed:
          'The invitation service could not be reached, and local pairing is unavailable. Check the network, then try again.',
        directoryRejected:
          'The invitation service declined this request. Do not keep retrying; export diagnostics and contact support.',
        directoryInvalidResponse:
          'The invitation service returned an invalid response. Try again once; if it continues, export diagnostics and contact support.',
        serviceUnavailable: 'Pairing is temporarily unavailable. Wait a moment, then try again.',
        internal:
          'The invitation could not be created. If this continues, export diagnostics and contact support.',
      },
    },
    redeemInvitation: {
      title: 'Join an existing space',
      subtitle:
        'Enter the invitation code shown on the other device, then provide the same passphrase used to create the space.',
      labels: { code: 'Invitation code', passphrase: 'Space passphrase' },
      placeholders: { passphrase: 'Enter the passphrase from the host device' },
      hint: 'The code is short-lived — ask the host to keep it on screen until pairing completes.',
      actions: { back: 'Back', joining: 'Joining...', submit: 'Join space' },
      errors: {
        invitationNotFound:
          'This invitation code has already been used or is no longer valid. Ask the host to issue a new one.',
        invitationExpired: 'This invitation has expired. Ask the host to issue a new one.',
        passphraseMismatch:
          "The passphrase doesn't match. This invitation has been used; ask the host to issue a new one.",
        sponsorUnreachable: 'The host device is not reachable right now. Make sure both devices are online.',
        sponsorRejected: 'The host did not recognise this code. Ask them to issue a new one.',
        sponsorDeclined: 'The host declined the pairing request.',
        sponsorUpgradeRequired:
          'The other device is using an older version. Update Morvessa on that device, then create a new invitation code.',
        timeout: 'The pairing handshake timed out. Please try again.',
        connectionLost: 'The connection dropped mid-handshake. Please try again.',
        serviceUnavailable: 'The daemon is not ready yet. Please try again in a moment.',
        deviceNameRequired: 'This device needs a display name before it can join.',
        generic: 'Could not join the space. Please try again.',
      },
    },
    joinPending: {
      title: 'Waiting for confirmation',
      subtitle: 'Waiting for the join result.',
      processing: {
        title: 'Updating space device status',
        subtitle: 'Finishing the join. It will continue automatically if the connection is interrupted.',
      },
      actions: { cancel: 'Cancel join', back: 'Back' },
      ended: {
        title: 'Could not join the space',
        reasons: {
          invitation_unavailable: 'The invitation is no longer available.',
          authentication_rejected: 'The passphrase or identity was not accepted.',
          identity_conflict: 'This device identity conflicts with the space.',
          base_history_changed: 'The host space changed. Get a new invitation and try again.',
          joiner_history_ahead: 'This device history cannot join the space.',
          history_conflict: 'The two histories cannot be merged.',
          completion_invalid: 'The final confirmation was invalid, so the unfinished pairing stopped.',
          membership_history_invalid:
            'The membership history was invalid, so the unfinished pairing stopped.',
          security_material_invalid: 'The security material was invalid, so the unfinished pairing stopped.',
          relationship_conflict: 'The device relationship conflicted, so the unfinished pairing stopped.',
          activation_state_invalid: 'The activation state was invalid, so the unfinished pairing stopped.',
          outcome_cannot_be_proven:
            'The pairing result cannot be confirmed safely. Keep existing data and contact support.',
          peer_upgrade_required: 'The other device must update Morvessa.',
          cancelled: 'This join was cancelled.',
          expired: 'This join expired, so the unfinished pairing ended automatically.',
          superseded: 'A newer pairing replaced this join.',
          removed_before_activation: 'The other device removed this device before confirmation.',
        },
      },
    },
    pairingComplete: {
      title: 'Pairing successful',
      connected: 'Connected',
      devices: { thisDevice: 'This device', local: 'Local', peer: 'New device', joined: 'Just joined' },
      points: {
        encrypted: 'Content stays encrypted and can only be read by paired devices.',
        sync: 'Copied content syncs automatically while both devices are online.',
      },
      actions: { done: 'Done' },
    },
    importConfig: {
      title: 'Import configuration',
      subtitle: 'Set up this device from a config file you exported on another device.',
      confirmSubtitle: "Review what you're importing, then confirm.",
      fileLabel: 'Config bundle',
      chooseFile: 'Choose a .zqbundle file…',
      changeFile: 'Change',
      passwordLabel: 'Space passphrase',
      passwordPlaceholder: 'Passphrase of the exported device',
      passwordHint:
        "Use the Space passphrase from the device this file was exported from - that's what unlocks it.",
      note: "This device will take over the exported device's identity and pairings. After importing, don't bring the original device back online - two devices sharing one identity will conflict on the device network.",
      metaTitle: 'Config to import',
      metaAppVersion: 'Exported from version',
      metaSourceMode: 'Source type',
      metaSourcePortable: 'Portable',
      metaSourceInstalled: 'Installed',
      metaFingerprint: 'Device fingerprint',
      restartingTitle: 'Restarting to finish import',
      restartingDescription:
        'Please wait - the app will restart and apply the imported config. Do not close it.',
      restartingUnlockHint: "After the restart you'll need your Space passphrase to unlock.",
      actions: { back: 'Back', continue: 'Continue', staging: 'Importing…', import: 'Start import' },
      errors: {
        invalidPassword: 'Wrong passphrase, or the file is corrupted',
        incompatible: "This config bundle's version is not compatible with the current app",
        generic: 'Failed to import config. Please try again.',
      },
    },
  },
  devices: {
    switchSpace: {
      button: 'Join another space',
      title: 'Switch to another space',
      subtitle: 'Existing clipboard history will be re-encrypted under the new master key.',
      labels: { code: 'Invitation code', newPassphrase: 'New space passphrase' },
      placeholders: { newPassphrase: 'Passphrase the new sponsor chose' },
      showPassphrase: 'show passphrase',
      hidePassphrase: 'hide passphrase',
      actions: {
        switch: 'Switch',
        switching: 'Switching…',
        cancel: 'Cancel',
        close: 'Close',
        retry: 'Retry',
        useNewCode: 'Enter a new code',
        preserveAndContinue: 'Keep unreadable history and continue',
      },
      migrating: {
        title: 'Migrating clipboard history',
        phase: { preparing: 'Phase 1: backing up history' },
      },
      pending: {
        title: 'Waiting for confirmation',
        subtitle: 'Waiting for the other device to confirm this switch.',
      },
      processing: {
        title: 'Completing the switch',
        subtitle:
          'The final confirmation is in progress. It will retry automatically if the connection fails.',
      },
      success: {
        title: 'Switched space',
        subtitle_zero: 'No clipboard history needed migration.',
        subtitle_one: 'Migrated 1 clipboard record under the new master key.',
        subtitle_other: 'Migrated {{count}} clipboard records under the new master key.',
        preservedUnreadable_one: 'Kept {{count}} encrypted record that cannot be read in the new space.',
        preservedUnreadable_other: 'Kept {{count}} encrypted records that cannot be read in the new space.',
      },
      failed: {
        title: 'Switch space failed',
        fallback: 'Switch space failed: {{reason}}',
        reasons: {
          not_setup: 'This device hasn\'t completed first-time setup. Use "Initialize" or "Join" first.',
          pending_migration: 'A previous migration is still in flight. Restart the app to auto-resume.',
          not_unlocked: 'Space session is locked. Restart the app so the keychain re-unlocks it.',
          sponsor_rejected: 'Sponsor did not recognise the invitation code. Ask them to issue a fresh one.',
          sponsor_declined: 'Sponsor declined the pairing.',
          sponsor_upgrade_required:
            'The other device is using an older version. Update Morvessa on that device, then create a new invitation code.',
          unreadable_history_confirmation_required:
            'Some local history cannot be read with the current key. Continue only if you want to keep those encrypted records without making them available in the new space.',
          invitation_not_found:
            'Invitation code has already been used or is no longer valid. Ask the sponsor to issue a fresh one.',
          invitation_expired: 'Invitation expired. Ask the sponsor to issue a fresh one.',
          passphrase_mismatch: 'Wrong passphrase — please retry.',
          device_name_required: 'Device name is required.',
          sponsor_unreachable: 'Sponsor is not reachable. Check NAT / relay.',
          service_unavailable: 'Pairing service is unreachable. Try again later.',
          timeout: 'Handshake timed out.',
          connection_lost: 'Connection lost mid-handshake.',
          corrupted_key_material: 'Local key material is corrupted.',
          invalid_ciphertext: 'Backup record could not be decrypted. Restart the app to auto-resume.',
          internal: 'Internal error — see daemon logs.',
        },
      },
    },
    panel: {
      danger: {
        reset: 'Rebuild space',
        failed: 'Could not rebuild the space. Try again or restart the app.',
        modal: {
          title: 'Rebuild space',
          warning:
            'Create a new space containing only this device. Local history and settings are kept. Old space memberships, security state, and pending invitations are cleared. Pair other devices again to sync.',
          confirmPrompt: 'Type RESET to confirm',
          confirmPlaceholder: 'RESET',
          confirm: 'Rebuild space',
          resetting: 'Rebuilding...',
          cancel: 'Cancel',
        },
      },
    },
  },
};

export const setupTexts = { en };
