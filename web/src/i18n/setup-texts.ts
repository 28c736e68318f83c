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

const zh: typeof en = {
  setup: {
    page: { errors: { operationFailed: '操作失败，请重试。' } },
    welcome: {
      title: '开始使用',
      subtitle: '首先，告诉我们这台设备的用途。',
      create: {
        title: '这是我的第一台设备',
        description: '创建一个加密空间，然后连接另一台设备开始同步。',
        cta: '创建新空间',
      },
      join: {
        title: '我已在其他设备上使用 Morvessa',
        description: '从那台设备获取邀请码，并连接这台设备。',
        cta: '通过配对加入',
      },
      import: {
        divider: '迁移或恢复',
        title: '迁移设备备份',
        description: '接管备份中的设备身份；原设备必须保持离线。',
      },
      footer: '无需账户。剪贴板内容只保存在你自己的设备上。',
    },
    initializeSpace: {
      title: '创建你的空间',
      subtitle: '为这台设备命名，并设置一个口令来保护加密空间。',
      labels: { deviceName: '设备名称', passphrase: '口令', passphraseConfirm: '确认口令' },
      placeholders: {
        deviceName: '例如 MacBook Pro',
        passphrase: '输入一个强口令',
        passphraseConfirm: '再次输入口令',
      },
      hint: '请妥善保存此口令——每台加入此空间的设备都需要它。',
      actions: { back: '返回', creating: '正在创建...', submit: '创建空间' },
      errors: {
        passphraseMismatch: '两次输入的口令不一致',
        deviceNameRequired: '需要填写设备名称',
        alreadyInitialized: '这台设备已经设置过了。',
        serviceUnavailable: '后台服务尚未就绪，请稍后再试。',
        generic: '创建空间失败，请重试。',
      },
    },
    spaceReady: {
      title: '一切就绪',
      subtitle: '你的空间已就绪。现在连接另一台设备即可开始同步。',
      actions: { invite: '连接设备', inviting: '正在创建邀请...', later: '稍后再说' },
    },
    showInvitation: {
      status: '空间已创建',
      title: '邀请新设备',
      subtitle: '在要加入的设备上输入此代码，即可将其加入空间。',
      expiresIn: '{{remaining}} 后过期',
      expired: '邀请已过期',
      hint: '配对期间两台设备都必须保持在线。',
      hintExpired: '此代码已失效。请取消并重新发起邀请。',
      actions: { cancel: '取消邀请' },
    },
    invitationIssue: {
      errors: {
        networkNotStarted: '桌面服务仍在启动，请稍候再试。',
        noPublishableAddress: '这台设备没有可用于配对的网络连接。请连接网络后重试。',
        localPublicationFailed: '这台设备无法在本地网络上发布邀请。请检查网络连接后重试。',
        directoryTransportFailed: '无法连接邀请服务，且本地配对不可用。请检查网络后重试。',
        directoryRejected: '邀请服务拒绝了此请求。请不要反复重试；请导出诊断信息并联系支持。',
        directoryInvalidResponse:
          '邀请服务返回了无效响应。请再试一次；如果仍然出现，请导出诊断信息并联系支持。',
        serviceUnavailable: '配对暂时不可用，请稍候再试。',
        internal: '无法创建邀请。如果问题持续，请导出诊断信息并联系支持。',
      },
    },
    redeemInvitation: {
      title: '加入已有空间',
      subtitle: '输入另一台设备上显示的邀请码，然后提供创建空间时使用的口令。',
      labels: { code: '邀请码', passphrase: '空间口令' },
      placeholders: { passphrase: '输入主设备上的口令' },
      hint: '邀请码有效期很短——请让主设备保持显示，直到配对完成。',
      actions: { back: '返回', joining: '正在加入...', submit: '加入空间' },
      errors: {
        invitationNotFound: '此邀请码已被使用或已失效。请让主设备重新生成一个。',
        invitationExpired: '此邀请已过期。请让主设备重新生成一个。',
        passphraseMismatch: '口令不匹配。此邀请已被使用，请让主设备重新生成一个。',
        sponsorUnreachable: '暂时无法连接主设备。请确保两台设备都在线。',
        sponsorRejected: '主设备无法识别此代码。请让对方重新生成一个。',
        sponsorDeclined: '主设备拒绝了配对请求。',
        sponsorUpgradeRequired: '另一台设备使用的是旧版本。请在那台设备上更新 Morvessa，然后重新生成邀请码。',
        timeout: '配对握手超时，请重试。',
        connectionLost: '握手过程中连接中断，请重试。',
        serviceUnavailable: '后台服务尚未就绪，请稍后再试。',
        deviceNameRequired: '这台设备需要先设置显示名称才能加入。',
        generic: '无法加入空间，请重试。',
      },
    },
    joinPending: {
      title: '等待确认',
      subtitle: '正在等待加入结果。',
      processing: {
        title: '正在更新空间设备状态',
        subtitle: '正在完成加入。如果连接中断，会自动继续。',
      },
      actions: { cancel: '取消加入', back: '返回' },
      ended: {
        title: '无法加入空间',
        reasons: {
          invitation_unavailable: '该邀请已不可用。',
          authentication_rejected: '口令或身份未被接受。',
          identity_conflict: '这台设备的身份与空间冲突。',
          base_history_changed: '主设备的空间已变化。请获取新的邀请后重试。',
          joiner_history_ahead: '这台设备的历史无法加入该空间。',
          history_conflict: '两份历史无法合并。',
          completion_invalid: '最终确认无效，未完成的配对已停止。',
          membership_history_invalid: '成员历史无效，未完成的配对已停止。',
          security_material_invalid: '安全材料无效，未完成的配对已停止。',
          relationship_conflict: '设备关系冲突，未完成的配对已停止。',
          activation_state_invalid: '激活状态无效，未完成的配对已停止。',
          outcome_cannot_be_proven: '无法安全确认配对结果。请保留现有数据并联系支持。',
          peer_upgrade_required: '另一台设备需要更新 Morvessa。',
          cancelled: '此次加入已取消。',
          expired: '此次加入已过期，未完成的配对已自动结束。',
          superseded: '更新的配对取代了此次加入。',
          removed_before_activation: '另一台设备在确认前移除了这台设备。',
        },
      },
    },
    pairingComplete: {
      title: '配对成功',
      connected: '已连接',
      devices: { thisDevice: '这台设备', local: '本机', peer: '新设备', joined: '刚刚加入' },
      points: {
        encrypted: '内容始终加密，只有已配对的设备才能读取。',
        sync: '两台设备都在线时，复制的内容会自动同步。',
      },
      actions: { done: '完成' },
    },
    importConfig: {
      title: '导入配置',
      subtitle: '使用你在另一台设备上导出的配置文件来设置这台设备。',
      confirmSubtitle: '请检查要导入的内容，然后确认。',
      fileLabel: '配置包',
      chooseFile: '选择 .zqbundle 文件…',
      changeFile: '更换',
      passwordLabel: '空间口令',
      passwordPlaceholder: '导出设备的口令',
      passwordHint: '请使用导出此文件的设备上的空间口令——它用于解开此文件。',
      note: '这台设备将接管导出设备的身份和配对关系。导入后请不要让原设备重新上线——两台设备共用一个身份会在设备网络中产生冲突。',
      metaTitle: '待导入的配置',
      metaAppVersion: '导出时的版本',
      metaSourceMode: '来源类型',
      metaSourcePortable: '便携版',
      metaSourceInstalled: '安装版',
      metaFingerprint: '设备指纹',
      restartingTitle: '正在重启以完成导入',
      restartingDescription: '请稍候——应用将重启并应用导入的配置。请不要关闭。',
      restartingUnlockHint: '重启后需要输入空间口令来解锁。',
      actions: { back: '返回', continue: '继续', staging: '正在导入…', import: '开始导入' },
      errors: {
        invalidPassword: '口令错误，或文件已损坏',
        incompatible: '此配置包的版本与当前应用不兼容',
        generic: '导入配置失败，请重试。',
      },
    },
  },
  devices: {
    switchSpace: {
      button: '加入另一个空间',
      title: '切换到另一个空间',
      subtitle: '现有剪贴板历史将使用新的主密钥重新加密。',
      labels: { code: '邀请码', newPassphrase: '新空间口令' },
      placeholders: { newPassphrase: '新主设备设置的口令' },
      showPassphrase: '显示口令',
      hidePassphrase: '隐藏口令',
      actions: {
        switch: '切换',
        switching: '正在切换…',
        cancel: '取消',
        close: '关闭',
        retry: '重试',
        useNewCode: '输入新代码',
        preserveAndContinue: '保留无法读取的历史并继续',
      },
      migrating: { title: '正在迁移剪贴板历史', phase: { preparing: '第 1 阶段：正在备份历史' } },
      pending: { title: '等待确认', subtitle: '正在等待另一台设备确认此次切换。' },
      processing: { title: '正在完成切换', subtitle: '正在进行最终确认。如果连接失败，会自动重试。' },
      success: {
        title: '已切换空间',
        subtitle_zero: '没有需要迁移的剪贴板历史。',
        subtitle_one: '已使用新的主密钥迁移 1 条剪贴板记录。',
        subtitle_other: '已使用新的主密钥迁移 {{count}} 条剪贴板记录。',
        preservedUnreadable_one: '保留了 {{count}} 条在新空间中无法读取的加密记录。',
        preservedUnreadable_other: '保留了 {{count}} 条在新空间中无法读取的加密记录。',
      },
      failed: {
        title: '切换空间失败',
        fallback: '切换空间失败：{{reason}}',
        reasons: {
          not_setup: '这台设备尚未完成首次设置。请先使用“创建”或“加入”。',
          pending_migration: '上一次迁移仍在进行中。请重启应用以自动继续。',
          not_unlocked: '空间会话已锁定。请重启应用，让钥匙串重新解锁。',
          sponsor_rejected: '主设备无法识别此邀请码。请让对方重新生成一个。',
          sponsor_declined: '主设备拒绝了配对。',
          sponsor_upgrade_required:
            '另一台设备使用的是旧版本。请在那台设备上更新 Morvessa，然后重新生成邀请码。',
          unreadable_history_confirmation_required:
            '部分本地历史无法用当前密钥读取。只有在你希望保留这些加密记录、且不在新空间中使用它们时才继续。',
          invitation_not_found: '邀请码已被使用或已失效。请让主设备重新生成一个。',
          invitation_expired: '邀请已过期。请让主设备重新生成一个。',
          passphrase_mismatch: '口令错误——请重试。',
          device_name_required: '需要设备名称。',
          sponsor_unreachable: '无法连接主设备。请检查 NAT / 中继。',
          service_unavailable: '配对服务无法访问，请稍后再试。',
          timeout: '握手超时。',
          connection_lost: '握手过程中连接中断。',
          corrupted_key_material: '本地密钥材料已损坏。',
          invalid_ciphertext: '备份记录无法解密。请重启应用以自动继续。',
          internal: '内部错误——请查看后台服务日志。',
        },
      },
    },
    panel: {
      danger: {
        reset: '重建空间',
        failed: '无法重建空间。请重试或重启应用。',
        modal: {
          title: '重建空间',
          warning:
            '创建一个只包含这台设备的新空间。本地历史和设置会保留。旧空间的成员关系、安全状态和待处理的邀请将被清除。需要重新配对其他设备才能同步。',
          confirmPrompt: '输入 RESET 以确认',
          confirmPlaceholder: 'RESET',
          confirm: '重建空间',
          resetting: '正在重建...',
          cancel: '取消',
        },
      },
    },
  },
};

/** Every language carries every key of the English set; plural forms may add keys of their own. */
function complete<T extends typeof en>(texts: T): T {
  return texts;
}

const ja = complete({
  setup: {
    page: { errors: { operationFailed: '操作に失敗しました。もう一度お試しください。' } },
    welcome: {
      title: 'はじめに',
      subtitle: 'まず、このデバイスの役割を教えてください。',
      create: {
        title: 'これが最初のデバイスです',
        description: '暗号化されたスペースを作成し、別のデバイスを接続して同期を始めます。',
        cta: '新しいスペースを作成',
      },
      join: {
        title: '他のデバイスで Morvessa を使っています',
        description: 'そのデバイスで招待コードを取得し、このデバイスを接続します。',
        cta: 'ペアリングで参加',
      },
      import: {
        divider: '移行または復元',
        title: 'デバイスのバックアップを移行',
        description:
          'バックアップされたデバイスの ID を引き継ぎます。元のデバイスはオフラインのままにしてください。',
      },
      footer: 'アカウントは不要です。クリップボードの内容はあなたのデバイスにだけ保存されます。',
    },
    initializeSpace: {
      title: 'スペースを作成',
      subtitle: 'このデバイスの名前を決め、暗号化されたスペースを保護するパスフレーズを設定してください。',
      labels: {
        deviceName: 'デバイス名',
        passphrase: 'パスフレーズ',
        passphraseConfirm: 'パスフレーズの確認',
      },
      placeholders: {
        deviceName: '例: MacBook Pro',
        passphrase: '強力なパスフレーズを入力',
        passphraseConfirm: 'パスフレーズを再入力',
      },
      hint: 'このパスフレーズは安全な場所に保管してください。このスペースに参加するすべてのデバイスで必要になります。',
      actions: { back: '戻る', creating: '作成中...', submit: 'スペースを作成' },
      errors: {
        passphraseMismatch: 'パスフレーズが一致しません',
        deviceNameRequired: 'デバイス名は必須です',
        alreadyInitialized: 'このデバイスはすでに設定されています。',
        serviceUnavailable:
          'バックグラウンドサービスの準備ができていません。しばらくしてからお試しください。',
        generic: 'スペースを作成できませんでした。もう一度お試しください。',
      },
    },
    spaceReady: {
      title: '準備完了',
      subtitle: 'スペースの準備ができました。別のデバイスを接続して同期を始めましょう。',
      actions: { invite: 'デバイスを接続', inviting: '招待を作成中...', later: '後で行う' },
    },
    showInvitation: {
      status: 'スペースを作成しました',
      title: '新しいデバイスを招待',
      subtitle: '参加するデバイスでこのコードを入力すると、スペースに追加されます。',
      expiresIn: '有効期限まで {{remaining}}',
      expired: '招待の有効期限が切れました',
      hint: 'ペアリング中は両方のデバイスをオンラインにしておいてください。',
      hintExpired: 'このコードは無効になりました。キャンセルして新しい招待を作成してください。',
      actions: { cancel: '招待をキャンセル' },
    },
    invitationIssue: {
      errors: {
        networkNotStarted: 'デスクトップサービスはまだ起動中です。少し待ってからもう一度お試しください。',
        noPublishableAddress:
          'このデバイスにはペアリングに使えるネットワーク接続がありません。ネットワークに接続してから再試行してください。',
        localPublicationFailed:
          'このデバイスはローカルネットワークで招待を公開できませんでした。ネットワーク接続を確認してから再試行してください。',
        directoryTransportFailed:
          '招待サービスに接続できず、ローカルでのペアリングも利用できません。ネットワークを確認してから再試行してください。',
        directoryRejected:
          '招待サービスがこのリクエストを拒否しました。再試行を繰り返さず、診断情報をエクスポートしてサポートに連絡してください。',
        directoryInvalidResponse:
          '招待サービスから無効な応答がありました。一度だけ再試行し、続く場合は診断情報をエクスポートしてサポートに連絡してください。',
        serviceUnavailable: 'ペアリングは一時的に利用できません。少し待ってからもう一度お試しください。',
        internal:
          '招待を作成できませんでした。問題が続く場合は、診断情報をエクスポートしてサポートに連絡してください。',
      },
    },
    redeemInvitation: {
      title: '既存のスペースに参加',
      subtitle:
        'もう一方のデバイスに表示された招待コードを入力し、スペース作成時と同じパスフレーズを入力してください。',
      labels: { code: '招待コード', passphrase: 'スペースのパスフレーズ' },
      placeholders: { passphrase: 'ホストデバイスのパスフレーズを入力' },
      hint: 'コードの有効期間は短いため、ペアリングが完了するまでホスト側で表示したままにしてもらってください。',
      actions: { back: '戻る', joining: '参加中...', submit: 'スペースに参加' },
      errors: {
        invitationNotFound:
          'この招待コードはすでに使用されたか、無効になっています。ホストに新しいコードを発行してもらってください。',
        invitationExpired: 'この招待は期限切れです。ホストに新しいコードを発行してもらってください。',
        passphraseMismatch:
          'パスフレーズが一致しません。この招待は使用済みです。ホストに新しいコードを発行してもらってください。',
        sponsorUnreachable:
          '現在ホストデバイスに接続できません。両方のデバイスがオンラインか確認してください。',
        sponsorRejected: 'ホストがこのコードを認識できませんでした。新しいコードを発行してもらってください。',
        sponsorDeclined: 'ホストがペアリングリクエストを拒否しました。',
        sponsorUpgradeRequired:
          'もう一方のデバイスは古いバージョンです。そのデバイスで Morvessa を更新してから、新しい招待コードを作成してください。',
        timeout: 'ペアリングのハンドシェイクがタイムアウトしました。もう一度お試しください。',
        connectionLost: 'ハンドシェイク中に接続が切れました。もう一度お試しください。',
        serviceUnavailable:
          'バックグラウンドサービスの準備ができていません。しばらくしてからお試しください。',
        deviceNameRequired: '参加する前に、このデバイスに表示名を設定する必要があります。',
        generic: 'スペースに参加できませんでした。もう一度お試しください。',
      },
    },
    joinPending: {
      title: '確認を待っています',
      subtitle: '参加の結果を待っています。',
      processing: {
        title: 'スペースのデバイス状態を更新しています',
        subtitle: '参加を完了しています。接続が途切れても自動的に続行されます。',
      },
      actions: { cancel: '参加をキャンセル', back: '戻る' },
      ended: {
        title: 'スペースに参加できませんでした',
        reasons: {
          invitation_unavailable: 'この招待はもう利用できません。',
          authentication_rejected: 'パスフレーズまたは ID が受け入れられませんでした。',
          identity_conflict: 'このデバイスの ID がスペースと競合しています。',
          base_history_changed: 'ホストのスペースが変更されました。新しい招待を取得して再試行してください。',
          joiner_history_ahead: 'このデバイスの履歴はスペースに参加できません。',
          history_conflict: '2 つの履歴を統合できません。',
          completion_invalid: '最終確認が無効だったため、未完了のペアリングを停止しました。',
          membership_history_invalid: 'メンバー履歴が無効だったため、未完了のペアリングを停止しました。',
          security_material_invalid: 'セキュリティ情報が無効だったため、未完了のペアリングを停止しました。',
          relationship_conflict: 'デバイスの関係が競合したため、未完了のペアリングを停止しました。',
          activation_state_invalid:
            'アクティベーション状態が無効だったため、未完了のペアリングを停止しました。',
          outcome_cannot_be_proven:
            'ペアリングの結果を安全に確認できません。既存のデータを保持し、サポートに連絡してください。',
          peer_upgrade_required: 'もう一方のデバイスで Morvessa を更新する必要があります。',
          cancelled: 'この参加はキャンセルされました。',
          expired: 'この参加は期限切れになったため、未完了のペアリングは自動的に終了しました。',
          superseded: '新しいペアリングがこの参加に置き換わりました。',
          removed_before_activation: '確認前にもう一方のデバイスがこのデバイスを削除しました。',
        },
      },
    },
    pairingComplete: {
      title: 'ペアリングに成功しました',
      connected: '接続済み',
      devices: {
        thisDevice: 'このデバイス',
        local: 'ローカル',
        peer: '新しいデバイス',
        joined: '参加したばかり',
      },
      points: {
        encrypted: '内容は暗号化されたままで、ペアリング済みのデバイスだけが読み取れます。',
        sync: '両方のデバイスがオンラインの間、コピーした内容は自動で同期されます。',
      },
      actions: { done: '完了' },
    },
    importConfig: {
      title: '設定をインポート',
      subtitle: '別のデバイスでエクスポートした設定ファイルから、このデバイスを設定します。',
      confirmSubtitle: 'インポートする内容を確認してから確定してください。',
      fileLabel: '設定バンドル',
      chooseFile: '.zqbundle ファイルを選択…',
      changeFile: '変更',
      passwordLabel: 'スペースのパスフレーズ',
      passwordPlaceholder: 'エクスポート元デバイスのパスフレーズ',
      passwordHint:
        'このファイルをエクスポートしたデバイスのスペースのパスフレーズを使用してください。それでロックが解除されます。',
      note: 'このデバイスはエクスポート元デバイスの ID とペアリングを引き継ぎます。インポート後は元のデバイスをオンラインに戻さないでください。同じ ID を持つ 2 台のデバイスはデバイスネットワーク上で競合します。',
      metaTitle: 'インポートする設定',
      metaAppVersion: 'エクスポート元のバージョン',
      metaSourceMode: 'ソースの種類',
      metaSourcePortable: 'ポータブル',
      metaSourceInstalled: 'インストール版',
      metaFingerprint: 'デバイスのフィンガープリント',
      restartingTitle: 'インポートを完了するために再起動しています',
      restartingDescription:
        'お待ちください。アプリが再起動し、インポートした設定を適用します。閉じないでください。',
      restartingUnlockHint: '再起動後、ロックを解除するにはスペースのパスフレーズが必要です。',
      actions: { back: '戻る', continue: '続行', staging: 'インポート中…', import: 'インポートを開始' },
      errors: {
        invalidPassword: 'パスフレーズが間違っているか、ファイルが破損しています',
        incompatible: 'この設定バンドルのバージョンは現在のアプリと互換性がありません',
        generic: '設定をインポートできませんでした。もう一度お試しください。',
      },
    },
  },
  devices: {
    switchSpace: {
      button: '別のスペースに参加',
      title: '別のスペースに切り替え',
      subtitle: '既存のクリップボード履歴は新しいマスターキーで再暗号化されます。',
      labels: { code: '招待コード', newPassphrase: '新しいスペースのパスフレーズ' },
      placeholders: { newPassphrase: '新しいスポンサーが設定したパスフレーズ' },
      showPassphrase: 'パスフレーズを表示',
      hidePassphrase: 'パスフレーズを隠す',
      actions: {
        switch: '切り替え',
        switching: '切り替え中…',
        cancel: 'キャンセル',
        close: '閉じる',
        retry: '再試行',
        useNewCode: '新しいコードを入力',
        preserveAndContinue: '読み取れない履歴を保持して続行',
      },
      migrating: {
        title: 'クリップボード履歴を移行しています',
        phase: { preparing: 'フェーズ 1: 履歴をバックアップしています' },
      },
      pending: {
        title: '確認を待っています',
        subtitle: 'もう一方のデバイスがこの切り替えを確認するのを待っています。',
      },
      processing: {
        title: '切り替えを完了しています',
        subtitle: '最終確認を行っています。接続に失敗しても自動的に再試行します。',
      },
      success: {
        title: 'スペースを切り替えました',
        subtitle_zero: '移行が必要なクリップボード履歴はありませんでした。',
        subtitle_one: '1 件のクリップボード記録を新しいマスターキーで移行しました。',
        subtitle_other: '{{count}} 件のクリップボード記録を新しいマスターキーで移行しました。',
        preservedUnreadable_one: '新しいスペースでは読み取れない暗号化記録を {{count}} 件保持しました。',
        preservedUnreadable_other: '新しいスペースでは読み取れない暗号化記録を {{count}} 件保持しました。',
      },
      failed: {
        title: 'スペースの切り替えに失敗しました',
        fallback: 'スペースの切り替えに失敗しました: {{reason}}',
        reasons: {
          not_setup: 'このデバイスは初回設定を完了していません。先に「作成」または「参加」を行ってください。',
          pending_migration: '前回の移行がまだ進行中です。アプリを再起動すると自動的に再開します。',
          not_unlocked:
            'スペースのセッションがロックされています。キーチェーンで再びロック解除するため、アプリを再起動してください。',
          sponsor_rejected:
            'スポンサーが招待コードを認識できませんでした。新しいコードを発行してもらってください。',
          sponsor_declined: 'スポンサーがペアリングを拒否しました。',
          sponsor_upgrade_required:
            'もう一方のデバイスは古いバージョンです。そのデバイスで Morvessa を更新してから、新しい招待コードを作成してください。',
          unreadable_history_confirmation_required:
            '一部のローカル履歴は現在のキーで読み取れません。これらの暗号化記録を新しいスペースで利用可能にせずに保持したい場合のみ続行してください。',
          invitation_not_found:
            '招待コードはすでに使用されたか、無効になっています。スポンサーに新しいコードを発行してもらってください。',
          invitation_expired:
            '招待の有効期限が切れました。スポンサーに新しいコードを発行してもらってください。',
          passphrase_mismatch: 'パスフレーズが違います。もう一度お試しください。',
          device_name_required: 'デバイス名は必須です。',
          sponsor_unreachable: 'スポンサーに接続できません。NAT / リレーを確認してください。',
          service_unavailable: 'ペアリングサービスに接続できません。後でもう一度お試しください。',
          timeout: 'ハンドシェイクがタイムアウトしました。',
          connection_lost: 'ハンドシェイク中に接続が切れました。',
          corrupted_key_material: 'ローカルの鍵情報が破損しています。',
          invalid_ciphertext:
            'バックアップ記録を復号できませんでした。アプリを再起動すると自動的に再開します。',
          internal: '内部エラーです。バックグラウンドサービスのログを確認してください。',
        },
      },
    },
    panel: {
      danger: {
        reset: 'スペースを再構築',
        failed: 'スペースを再構築できませんでした。もう一度試すか、アプリを再起動してください。',
        modal: {
          title: 'スペースを再構築',
          warning:
            'このデバイスだけを含む新しいスペースを作成します。ローカルの履歴と設定は保持されます。古いスペースのメンバーシップ、セキュリティ状態、保留中の招待は消去されます。同期するには他のデバイスを再度ペアリングしてください。',
          confirmPrompt: '確認のため RESET と入力してください',
          confirmPlaceholder: 'RESET',
          confirm: 'スペースを再構築',
          resetting: '再構築中...',
          cancel: 'キャンセル',
        },
      },
    },
  },
});

const ru = complete({
  setup: {
    page: { errors: { operationFailed: 'Не удалось выполнить действие. Попробуйте ещё раз.' } },
    welcome: {
      title: 'Начало работы',
      subtitle: 'Сначала расскажите, какую роль играет это устройство.',
      create: {
        title: 'Это моё первое устройство',
        description:
          'Создайте зашифрованное пространство, затем подключите другое устройство для синхронизации.',
        cta: 'Создать пространство',
      },
      join: {
        title: 'Я уже пользуюсь Morvessa на другом устройстве',
        description: 'Получите код приглашения на том устройстве и подключите это.',
        cta: 'Присоединиться через сопряжение',
      },
      import: {
        divider: 'Перенос или восстановление',
        title: 'Перенести резервную копию устройства',
        description:
          'Принять удостоверение устройства из резервной копии; исходное устройство должно оставаться офлайн.',
      },
      footer: 'Учётная запись не нужна. Содержимое буфера обмена остаётся только на ваших устройствах.',
    },
    initializeSpace: {
      title: 'Создание пространства',
      subtitle: 'Задайте имя устройства и парольную фразу для защиты зашифрованного пространства.',
      labels: {
        deviceName: 'Имя устройства',
        passphrase: 'Парольная фраза',
        passphraseConfirm: 'Повторите парольную фразу',
      },
      placeholders: {
        deviceName: 'например, MacBook Pro',
        passphrase: 'Введите надёжную парольную фразу',
        passphraseConfirm: 'Введите парольную фразу ещё раз',
      },
      hint: 'Сохраните эту фразу в надёжном месте — она понадобится на каждом устройстве, которое присоединится к пространству.',
      actions: { back: 'Назад', creating: 'Создание...', submit: 'Создать пространство' },
      errors: {
        passphraseMismatch: 'Парольные фразы не совпадают',
        deviceNameRequired: 'Укажите имя устройства',
        alreadyInitialized: 'Это устройство уже настроено.',
        serviceUnavailable: 'Фоновая служба ещё не готова. Попробуйте чуть позже.',
        generic: 'Не удалось создать пространство. Попробуйте ещё раз.',
      },
    },
    spaceReady: {
      title: 'Всё готово',
      subtitle: 'Пространство готово. Подключите другое устройство, чтобы начать синхронизацию.',
      actions: {
        invite: 'Подключить устройство',
        inviting: 'Создание приглашения...',
        later: 'Сделать позже',
      },
    },
    showInvitation: {
      status: 'Пространство создано',
      title: 'Пригласите новое устройство',
      subtitle: 'Введите этот код на подключаемом устройстве, чтобы добавить его в пространство.',
      expiresIn: 'Истекает через {{remaining}}',
      expired: 'Срок приглашения истёк',
      hint: 'Во время сопряжения оба устройства должны оставаться в сети.',
      hintExpired: 'Код больше недействителен. Отмените его и создайте новое приглашение.',
      actions: { cancel: 'Отменить приглашение' },
    },
    invitationIssue: {
      errors: {
        networkNotStarted: 'Служба ещё запускается. Подождите немного и повторите.',
        noPublishableAddress:
          'У устройства нет подходящего сетевого подключения для сопряжения. Подключитесь к сети и повторите.',
        localPublicationFailed:
          'Устройству не удалось опубликовать приглашение в локальной сети. Проверьте подключение и повторите.',
        directoryTransportFailed:
          'Служба приглашений недоступна, а локальное сопряжение невозможно. Проверьте сеть и повторите.',
        directoryRejected:
          'Служба приглашений отклонила запрос. Не повторяйте попытки; экспортируйте диагностику и обратитесь в поддержку.',
        directoryInvalidResponse:
          'Служба приглашений вернула некорректный ответ. Повторите один раз; если ошибка не исчезнет, экспортируйте диагностику и обратитесь в поддержку.',
        serviceUnavailable: 'Сопряжение временно недоступно. Подождите немного и повторите.',
        internal:
          'Не удалось создать приглашение. Если это повторяется, экспортируйте диагностику и обратитесь в поддержку.',
      },
    },
    redeemInvitation: {
      title: 'Присоединиться к пространству',
      subtitle:
        'Введите код приглашения с другого устройства и ту же парольную фразу, что использовалась при создании пространства.',
      labels: { code: 'Код приглашения', passphrase: 'Парольная фраза пространства' },
      placeholders: { passphrase: 'Парольная фраза с основного устройства' },
      hint: 'Код действует недолго — попросите держать его на экране, пока сопряжение не завершится.',
      actions: { back: 'Назад', joining: 'Подключение...', submit: 'Присоединиться' },
      errors: {
        invitationNotFound: 'Этот код уже использован или недействителен. Попросите создать новый.',
        invitationExpired: 'Срок приглашения истёк. Попросите создать новое.',
        passphraseMismatch:
          'Парольная фраза не подходит. Приглашение уже использовано — попросите создать новое.',
        sponsorUnreachable: 'Основное устройство сейчас недоступно. Убедитесь, что оба устройства в сети.',
        sponsorRejected: 'Основное устройство не распознало код. Попросите создать новый.',
        sponsorDeclined: 'Основное устройство отклонило запрос на сопряжение.',
        sponsorUpgradeRequired:
          'На другом устройстве старая версия. Обновите на нём Morvessa и создайте новый код приглашения.',
        timeout: 'Время ожидания сопряжения истекло. Попробуйте ещё раз.',
        connectionLost: 'Соединение прервалось во время сопряжения. Попробуйте ещё раз.',
        serviceUnavailable: 'Фоновая служба ещё не готова. Попробуйте чуть позже.',
        deviceNameRequired: 'Прежде чем присоединиться, задайте имя этого устройства.',
        generic: 'Не удалось присоединиться к пространству. Попробуйте ещё раз.',
      },
    },
    joinPending: {
      title: 'Ожидание подтверждения',
      subtitle: 'Ожидается результат присоединения.',
      processing: {
        title: 'Обновление состава пространства',
        subtitle: 'Присоединение завершается. При обрыве связи оно продолжится автоматически.',
      },
      actions: { cancel: 'Отменить присоединение', back: 'Назад' },
      ended: {
        title: 'Не удалось присоединиться к пространству',
        reasons: {
          invitation_unavailable: 'Приглашение больше недоступно.',
          authentication_rejected: 'Парольная фраза или удостоверение не приняты.',
          identity_conflict: 'Удостоверение устройства конфликтует с пространством.',
          base_history_changed: 'Пространство изменилось. Получите новое приглашение и повторите.',
          joiner_history_ahead: 'История этого устройства не может присоединиться к пространству.',
          history_conflict: 'Две истории невозможно объединить.',
          completion_invalid: 'Итоговое подтверждение недействительно, незавершённое сопряжение остановлено.',
          membership_history_invalid:
            'История участников недействительна, незавершённое сопряжение остановлено.',
          security_material_invalid:
            'Данные безопасности недействительны, незавершённое сопряжение остановлено.',
          relationship_conflict: 'Связь устройств конфликтует, незавершённое сопряжение остановлено.',
          activation_state_invalid:
            'Состояние активации недействительно, незавершённое сопряжение остановлено.',
          outcome_cannot_be_proven:
            'Результат сопряжения нельзя надёжно подтвердить. Сохраните данные и обратитесь в поддержку.',
          peer_upgrade_required: 'На другом устройстве нужно обновить Morvessa.',
          cancelled: 'Присоединение отменено.',
          expired: 'Срок присоединения истёк, незавершённое сопряжение завершено автоматически.',
          superseded: 'Это присоединение заменено более новым сопряжением.',
          removed_before_activation: 'Другое устройство удалило это устройство до подтверждения.',
        },
      },
    },
    pairingComplete: {
      title: 'Сопряжение выполнено',
      connected: 'Подключено',
      devices: {
        thisDevice: 'Это устройство',
        local: 'Локальное',
        peer: 'Новое устройство',
        joined: 'Только что присоединилось',
      },
      points: {
        encrypted: 'Содержимое остаётся зашифрованным и доступно только сопряжённым устройствам.',
        sync: 'Скопированное синхронизируется автоматически, пока оба устройства в сети.',
      },
      actions: { done: 'Готово' },
    },
    importConfig: {
      title: 'Импорт конфигурации',
      subtitle: 'Настройте это устройство из файла конфигурации, экспортированного на другом устройстве.',
      confirmSubtitle: 'Проверьте, что импортируется, и подтвердите.',
      fileLabel: 'Пакет конфигурации',
      chooseFile: 'Выберите файл .zqbundle…',
      changeFile: 'Изменить',
      passwordLabel: 'Парольная фраза пространства',
      passwordPlaceholder: 'Парольная фраза экспортировавшего устройства',
      passwordHint:
        'Используйте парольную фразу пространства с устройства, с которого экспортирован файл, — именно она его открывает.',
      note: 'Это устройство примет удостоверение и сопряжения экспортированного устройства. После импорта не возвращайте исходное устройство в сеть — два устройства с одним удостоверением будут конфликтовать.',
      metaTitle: 'Импортируемая конфигурация',
      metaAppVersion: 'Экспортировано из версии',
      metaSourceMode: 'Тип источника',
      metaSourcePortable: 'Портативная',
      metaSourceInstalled: 'Установленная',
      metaFingerprint: 'Отпечаток устройства',
      restartingTitle: 'Перезапуск для завершения импорта',
      restartingDescription:
        'Подождите — приложение перезапустится и применит импортированную конфигурацию. Не закрывайте его.',
      restartingUnlockHint: 'После перезапуска для разблокировки понадобится парольная фраза пространства.',
      actions: { back: 'Назад', continue: 'Продолжить', staging: 'Импорт…', import: 'Начать импорт' },
      errors: {
        invalidPassword: 'Неверная парольная фраза или файл повреждён',
        incompatible: 'Версия пакета конфигурации несовместима с текущим приложением',
        generic: 'Не удалось импортировать конфигурацию. Попробуйте ещё раз.',
      },
    },
  },
  devices: {
    switchSpace: {
      button: 'Присоединиться к другому пространству',
      title: 'Перейти в другое пространство',
      subtitle: 'Существующая история буфера обмена будет заново зашифрована новым главным ключом.',
      labels: { code: 'Код приглашения', newPassphrase: 'Парольная фраза нового пространства' },
      placeholders: { newPassphrase: 'Фраза, выбранная новым владельцем' },
      showPassphrase: 'показать парольную фразу',
      hidePassphrase: 'скрыть парольную фразу',
      actions: {
        switch: 'Перейти',
        switching: 'Переход…',
        cancel: 'Отмена',
        close: 'Закрыть',
        retry: 'Повторить',
        useNewCode: 'Ввести новый код',
        preserveAndContinue: 'Сохранить нечитаемую историю и продолжить',
      },
      migrating: {
        title: 'Перенос истории буфера обмена',
        phase: { preparing: 'Этап 1: резервное копирование истории' },
      },
      pending: {
        title: 'Ожидание подтверждения',
        subtitle: 'Ожидается подтверждение перехода на другом устройстве.',
      },
      processing: {
        title: 'Завершение перехода',
        subtitle: 'Идёт итоговое подтверждение. При сбое связи оно повторится автоматически.',
      },
      success: {
        title: 'Пространство изменено',
        subtitle_zero: 'Переносить историю буфера обмена не потребовалось.',
        subtitle_one: 'Перенесена {{count}} запись буфера обмена под новым главным ключом.',
        subtitle_few: 'Перенесено {{count}} записи буфера обмена под новым главным ключом.',
        subtitle_many: 'Перенесено {{count}} записей буфера обмена под новым главным ключом.',
        subtitle_other: 'Перенесено {{count}} записей буфера обмена под новым главным ключом.',
        preservedUnreadable_one:
          'Сохранена {{count}} зашифрованная запись, недоступная в новом пространстве.',
        preservedUnreadable_few:
          'Сохранено {{count}} зашифрованные записи, недоступные в новом пространстве.',
        preservedUnreadable_many:
          'Сохранено {{count}} зашифрованных записей, недоступных в новом пространстве.',
        preservedUnreadable_other:
          'Сохранено {{count}} зашифрованных записей, недоступных в новом пространстве.',
      },
      failed: {
        title: 'Не удалось сменить пространство',
        fallback: 'Не удалось сменить пространство: {{reason}}',
        reasons: {
          not_setup:
            'Первоначальная настройка устройства не завершена. Сначала выберите «Создать» или «Присоединиться».',
          pending_migration:
            'Предыдущий перенос ещё выполняется. Перезапустите приложение, чтобы он продолжился.',
          not_unlocked:
            'Сеанс пространства заблокирован. Перезапустите приложение, чтобы связка ключей снова его разблокировала.',
          sponsor_rejected: 'Владелец не распознал код приглашения. Попросите создать новый.',
          sponsor_declined: 'Владелец отклонил сопряжение.',
          sponsor_upgrade_required:
            'На другом устройстве старая версия. Обновите на нём Morvessa и создайте новый код приглашения.',
          unreadable_history_confirmation_required:
            'Часть локальной истории не читается текущим ключом. Продолжайте, только если хотите сохранить эти зашифрованные записи, не делая их доступными в новом пространстве.',
          invitation_not_found:
            'Код приглашения уже использован или недействителен. Попросите владельца создать новый.',
          invitation_expired: 'Срок приглашения истёк. Попросите владельца создать новое.',
          passphrase_mismatch: 'Неверная парольная фраза — попробуйте ещё раз.',
          device_name_required: 'Укажите имя устройства.',
          sponsor_unreachable: 'Владелец недоступен. Проверьте NAT / ретранслятор.',
          service_unavailable: 'Служба сопряжения недоступна. Попробуйте позже.',
          timeout: 'Время ожидания истекло.',
          connection_lost: 'Соединение прервалось во время сопряжения.',
          corrupted_key_material: 'Локальные ключи повреждены.',
          invalid_ciphertext:
            'Не удалось расшифровать резервную запись. Перезапустите приложение, чтобы продолжить.',
          internal: 'Внутренняя ошибка — см. журналы фоновой службы.',
        },
      },
    },
    panel: {
      danger: {
        reset: 'Пересоздать пространство',
        failed: 'Не удалось пересоздать пространство. Повторите или перезапустите приложение.',
        modal: {
          title: 'Пересоздать пространство',
          warning:
            'Будет создано новое пространство только с этим устройством. Локальная история и настройки сохранятся. Прежние участники, состояние безопасности и ожидающие приглашения будут удалены. Для синхронизации снова выполните сопряжение других устройств.',
          confirmPrompt: 'Введите RESET для подтверждения',
          confirmPlaceholder: 'RESET',
          confirm: 'Пересоздать пространство',
          resetting: 'Пересоздание...',
          cancel: 'Отмена',
        },
      },
    },
  },
});

const pt = complete({
  setup: {
    page: { errors: { operationFailed: 'A operação falhou. Tente novamente.' } },
    welcome: {
      title: 'Vamos começar',
      subtitle: 'Primeiro, diga-nos qual é o papel deste dispositivo.',
      create: {
        title: 'Este é meu primeiro dispositivo',
        description: 'Crie um espaço criptografado e conecte outro dispositivo para começar a sincronizar.',
        cta: 'Criar novo espaço',
      },
      join: {
        title: 'Já uso o Morvessa em outro lugar',
        description: 'Obtenha um código de convite naquele dispositivo e conecte este.',
        cta: 'Entrar por pareamento',
      },
      import: {
        divider: 'Mover ou recuperar',
        title: 'Mover um backup de dispositivo',
        description:
          'Assuma a identidade do dispositivo do backup; o dispositivo original deve permanecer off-line.',
      },
      footer: 'Nenhuma conta necessária. O conteúdo da área de transferência fica só nos seus dispositivos.',
    },
    initializeSpace: {
      title: 'Crie seu espaço',
      subtitle:
        'Dê um nome a este dispositivo e escolha uma frase secreta para proteger o espaço criptografado.',
      labels: {
        deviceName: 'Nome do dispositivo',
        passphrase: 'Frase secreta',
        passphraseConfirm: 'Confirmar frase secreta',
      },
      placeholders: {
        deviceName: 'ex.: MacBook Pro',
        passphrase: 'Digite uma frase secreta forte',
        passphraseConfirm: 'Digite a frase secreta novamente',
      },
      hint: 'Guarde esta frase secreta em um lugar seguro — ela será necessária em cada dispositivo que entrar neste espaço.',
      actions: { back: 'Voltar', creating: 'Criando...', submit: 'Criar espaço' },
      errors: {
        passphraseMismatch: 'As frases secretas não coincidem',
        deviceNameRequired: 'O nome do dispositivo é obrigatório',
        alreadyInitialized: 'Este dispositivo já está configurado.',
        serviceUnavailable: 'O serviço em segundo plano ainda não está pronto. Tente novamente em instantes.',
        generic: 'Não foi possível criar o espaço. Tente novamente.',
      },
    },
    spaceReady: {
      title: 'Tudo pronto',
      subtitle: 'Seu espaço está pronto. Conecte outro dispositivo agora para começar a sincronizar.',
      actions: {
        invite: 'Conectar um dispositivo',
        inviting: 'Criando convite...',
        later: 'Fazer isso depois',
      },
    },
    showInvitation: {
      status: 'Espaço criado',
      title: 'Convide um novo dispositivo',
      subtitle: 'Digite este código no dispositivo que vai entrar para adicioná-lo ao espaço.',
      expiresIn: 'Expira em {{remaining}}',
      expired: 'Convite expirado',
      hint: 'Os dois dispositivos devem permanecer on-line durante o pareamento.',
      hintExpired: 'O código não é mais válido. Cancele e crie um novo convite.',
      actions: { cancel: 'Cancelar convite' },
    },
    invitationIssue: {
      errors: {
        networkNotStarted: 'O serviço ainda está iniciando. Aguarde um momento e tente novamente.',
        noPublishableAddress:
          'Este dispositivo não tem uma conexão de rede utilizável para pareamento. Conecte-se a uma rede e tente novamente.',
        localPublicationFailed:
          'Este dispositivo não conseguiu disponibilizar o convite na rede local. Verifique a conexão e tente novamente.',
        directoryTransportFailed:
          'Não foi possível acessar o serviço de convites, e o pareamento local não está disponível. Verifique a rede e tente novamente.',
        directoryRejected:
          'O serviço de convites recusou esta solicitação. Não continue tentando; exporte o diagnóstico e contate o suporte.',
        directoryInvalidResponse:
          'O serviço de convites retornou uma resposta inválida. Tente mais uma vez; se continuar, exporte o diagnóstico e contate o suporte.',
        serviceUnavailable:
          'O pareamento está temporariamente indisponível. Aguarde um momento e tente novamente.',
        internal:
          'Não foi possível criar o convite. Se continuar, exporte o diagnóstico e contate o suporte.',
      },
    },
    redeemInvitation: {
      title: 'Entrar em um espaço existente',
      subtitle:
        'Digite o código de convite exibido no outro dispositivo e informe a mesma frase secreta usada para criar o espaço.',
      labels: { code: 'Código de convite', passphrase: 'Frase secreta do espaço' },
      placeholders: { passphrase: 'Digite a frase secreta do dispositivo anfitrião' },
      hint: 'O código dura pouco — peça ao anfitrião para mantê-lo na tela até o pareamento terminar.',
      actions: { back: 'Voltar', joining: 'Entrando...', submit: 'Entrar no espaço' },
      errors: {
        invitationNotFound:
          'Este código de convite já foi usado ou não é mais válido. Peça ao anfitrião um novo.',
        invitationExpired: 'Este convite expirou. Peça ao anfitrião um novo.',
        passphraseMismatch:
          'A frase secreta não confere. Este convite já foi usado; peça ao anfitrião um novo.',
        sponsorUnreachable:
          'O dispositivo anfitrião não está acessível agora. Verifique se os dois dispositivos estão on-line.',
        sponsorRejected: 'O anfitrião não reconheceu este código. Peça um novo.',
        sponsorDeclined: 'O anfitrião recusou a solicitação de pareamento.',
        sponsorUpgradeRequired:
          'O outro dispositivo usa uma versão antiga. Atualize o Morvessa nele e crie um novo código de convite.',
        timeout: 'O pareamento excedeu o tempo limite. Tente novamente.',
        connectionLost: 'A conexão caiu durante o pareamento. Tente novamente.',
        serviceUnavailable: 'O serviço em segundo plano ainda não está pronto. Tente novamente em instantes.',
        deviceNameRequired: 'Este dispositivo precisa de um nome antes de entrar.',
        generic: 'Não foi possível entrar no espaço. Tente novamente.',
      },
    },
    joinPending: {
      title: 'Aguardando confirmação',
      subtitle: 'Aguardando o resultado da entrada.',
      processing: {
        title: 'Atualizando os dispositivos do espaço',
        subtitle: 'Concluindo a entrada. Ela continuará automaticamente se a conexão cair.',
      },
      actions: { cancel: 'Cancelar entrada', back: 'Voltar' },
      ended: {
        title: 'Não foi possível entrar no espaço',
        reasons: {
          invitation_unavailable: 'O convite não está mais disponível.',
          authentication_rejected: 'A frase secreta ou a identidade não foi aceita.',
          identity_conflict: 'A identidade deste dispositivo conflita com o espaço.',
          base_history_changed: 'O espaço do anfitrião mudou. Obtenha um novo convite e tente novamente.',
          joiner_history_ahead: 'O histórico deste dispositivo não pode entrar no espaço.',
          history_conflict: 'Os dois históricos não podem ser mesclados.',
          completion_invalid:
            'A confirmação final era inválida, então o pareamento inacabado foi interrompido.',
          membership_history_invalid:
            'O histórico de membros era inválido, então o pareamento inacabado foi interrompido.',
          security_material_invalid:
            'O material de segurança era inválido, então o pareamento inacabado foi interrompido.',
          relationship_conflict:
            'A relação entre dispositivos conflitou, então o pareamento inacabado foi interrompido.',
          activation_state_invalid:
            'O estado de ativação era inválido, então o pareamento inacabado foi interrompido.',
          outcome_cannot_be_proven:
            'Não é possível confirmar o resultado do pareamento com segurança. Mantenha os dados existentes e contate o suporte.',
          peer_upgrade_required: 'O outro dispositivo precisa atualizar o Morvessa.',
          cancelled: 'Esta entrada foi cancelada.',
          expired: 'Esta entrada expirou, então o pareamento inacabado terminou automaticamente.',
          superseded: 'Um pareamento mais recente substituiu esta entrada.',
          removed_before_activation: 'O outro dispositivo removeu este dispositivo antes da confirmação.',
        },
      },
    },
    pairingComplete: {
      title: 'Pareamento concluído',
      connected: 'Conectado',
      devices: {
        thisDevice: 'Este dispositivo',
        local: 'Local',
        peer: 'Novo dispositivo',
        joined: 'Acabou de entrar',
      },
      points: {
        encrypted: 'O conteúdo permanece criptografado e só pode ser lido por dispositivos pareados.',
        sync: 'O conteúdo copiado sincroniza automaticamente enquanto os dois dispositivos estão on-line.',
      },
      actions: { done: 'Concluir' },
    },
    importConfig: {
      title: 'Importar configuração',
      subtitle: 'Configure este dispositivo com um arquivo de configuração exportado em outro dispositivo.',
      confirmSubtitle: 'Revise o que será importado e confirme.',
      fileLabel: 'Pacote de configuração',
      chooseFile: 'Escolha um arquivo .zqbundle…',
      changeFile: 'Alterar',
      passwordLabel: 'Frase secreta do espaço',
      passwordPlaceholder: 'Frase secreta do dispositivo exportado',
      passwordHint:
        'Use a frase secreta do espaço do dispositivo de onde este arquivo foi exportado — é ela que o desbloqueia.',
      note: 'Este dispositivo assumirá a identidade e os pareamentos do dispositivo exportado. Depois de importar, não coloque o dispositivo original on-line de novo — dois dispositivos com a mesma identidade entrarão em conflito na rede de dispositivos.',
      metaTitle: 'Configuração a importar',
      metaAppVersion: 'Exportado da versão',
      metaSourceMode: 'Tipo de origem',
      metaSourcePortable: 'Portátil',
      metaSourceInstalled: 'Instalado',
      metaFingerprint: 'Impressão digital do dispositivo',
      restartingTitle: 'Reiniciando para concluir a importação',
      restartingDescription: 'Aguarde — o app reiniciará e aplicará a configuração importada. Não o feche.',
      restartingUnlockHint: 'Após reiniciar, você precisará da frase secreta do espaço para desbloquear.',
      actions: {
        back: 'Voltar',
        continue: 'Continuar',
        staging: 'Importando…',
        import: 'Iniciar importação',
      },
      errors: {
        invalidPassword: 'Frase secreta incorreta ou arquivo corrompido',
        incompatible: 'A versão deste pacote de configuração não é compatível com o app atual',
        generic: 'Falha ao importar a configuração. Tente novamente.',
      },
    },
  },
  devices: {
    switchSpace: {
      button: 'Entrar em outro espaço',
      title: 'Mudar para outro espaço',
      subtitle:
        'O histórico existente da área de transferência será criptografado novamente com a nova chave mestra.',
      labels: { code: 'Código de convite', newPassphrase: 'Frase secreta do novo espaço' },
      placeholders: { newPassphrase: 'Frase secreta escolhida pelo novo anfitrião' },
      showPassphrase: 'mostrar frase secreta',
      hidePassphrase: 'ocultar frase secreta',
      actions: {
        switch: 'Mudar',
        switching: 'Mudando…',
        cancel: 'Cancelar',
        close: 'Fechar',
        retry: 'Tentar novamente',
        useNewCode: 'Digitar um novo código',
        preserveAndContinue: 'Manter histórico ilegível e continuar',
      },
      migrating: {
        title: 'Migrando o histórico da área de transferência',
        phase: { preparing: 'Fase 1: fazendo backup do histórico' },
      },
      pending: {
        title: 'Aguardando confirmação',
        subtitle: 'Aguardando o outro dispositivo confirmar esta mudança.',
      },
      processing: {
        title: 'Concluindo a mudança',
        subtitle:
          'A confirmação final está em andamento. Ela será repetida automaticamente se a conexão falhar.',
      },
      success: {
        title: 'Espaço alterado',
        subtitle_zero: 'Nenhum histórico da área de transferência precisou ser migrado.',
        subtitle_one: '1 registro da área de transferência migrado para a nova chave mestra.',
        subtitle_other: '{{count}} registros da área de transferência migrados para a nova chave mestra.',
        preservedUnreadable_one: '{{count}} registro criptografado mantido, ilegível no novo espaço.',
        preservedUnreadable_other: '{{count}} registros criptografados mantidos, ilegíveis no novo espaço.',
      },
      failed: {
        title: 'Falha ao mudar de espaço',
        fallback: 'Falha ao mudar de espaço: {{reason}}',
        reasons: {
          not_setup:
            'Este dispositivo não concluiu a configuração inicial. Use "Criar" ou "Entrar" primeiro.',
          pending_migration:
            'Uma migração anterior ainda está em andamento. Reinicie o app para retomá-la automaticamente.',
          not_unlocked:
            'A sessão do espaço está bloqueada. Reinicie o app para que o chaveiro a desbloqueie novamente.',
          sponsor_rejected: 'O anfitrião não reconheceu o código de convite. Peça um novo.',
          sponsor_declined: 'O anfitrião recusou o pareamento.',
          sponsor_upgrade_required:
            'O outro dispositivo usa uma versão antiga. Atualize o Morvessa nele e crie um novo código de convite.',
          unreadable_history_confirmation_required:
            'Parte do histórico local não pode ser lida com a chave atual. Continue somente se quiser manter esses registros criptografados sem disponibilizá-los no novo espaço.',
          invitation_not_found:
            'O código de convite já foi usado ou não é mais válido. Peça um novo ao anfitrião.',
          invitation_expired: 'Convite expirado. Peça um novo ao anfitrião.',
          passphrase_mismatch: 'Frase secreta incorreta — tente novamente.',
          device_name_required: 'O nome do dispositivo é obrigatório.',
          sponsor_unreachable: 'O anfitrião não está acessível. Verifique NAT / relay.',
          service_unavailable: 'O serviço de pareamento está inacessível. Tente mais tarde.',
          timeout: 'O pareamento excedeu o tempo limite.',
          connection_lost: 'A conexão caiu durante o pareamento.',
          corrupted_key_material: 'O material de chave local está corrompido.',
          invalid_ciphertext:
            'Não foi possível descriptografar um registro de backup. Reinicie o app para retomar automaticamente.',
          internal: 'Erro interno — veja os logs do serviço em segundo plano.',
        },
      },
    },
    panel: {
      danger: {
        reset: 'Recriar espaço',
        failed: 'Não foi possível recriar o espaço. Tente novamente ou reinicie o app.',
        modal: {
          title: 'Recriar espaço',
          warning:
            'Cria um novo espaço apenas com este dispositivo. O histórico e as configurações locais são mantidos. Associações antigas, estado de segurança e convites pendentes são apagados. Pareie os outros dispositivos novamente para sincronizar.',
          confirmPrompt: 'Digite RESET para confirmar',
          confirmPlaceholder: 'RESET',
          confirm: 'Recriar espaço',
          resetting: 'Recriando...',
          cancel: 'Cancelar',
        },
      },
    },
  },
});

const zhTW: typeof en = {
  setup: {
    page: { errors: { operationFailed: '操作失敗，請重試。' } },
    welcome: {
      title: '開始使用',
      subtitle: '首先，告訴我們這台裝置的用途。',
      create: {
        title: '這是我的第一台裝置',
        description: '建立一個加密空間，然後連接另一台裝置開始同步。',
        cta: '建立新空間',
      },
      join: {
        title: '我已在其他裝置上使用 Morvessa',
        description: '從那台裝置獲取邀請碼，並連接這台裝置。',
        cta: '通過配對加入',
      },
      import: {
        divider: '遷移或恢復',
        title: '遷移裝置備份',
        description: '接管備份中的裝置身份；原裝置必須保持離線。',
      },
      footer: '無需帳戶。剪貼簿內容只保存在你自己的裝置上。',
    },
    initializeSpace: {
      title: '建立你的空間',
      subtitle: '為這台裝置命名，並設置一個密碼短語來保護加密空間。',
      labels: { deviceName: '裝置名稱', passphrase: '密碼短語', passphraseConfirm: '確認密碼短語' },
      placeholders: {
        deviceName: '例如 MacBook Pro',
        passphrase: '輸入一個強密碼短語',
        passphraseConfirm: '再次輸入密碼短語',
      },
      hint: '請妥善保存此密碼短語——每台加入此空間的裝置都需要它。',
      actions: { back: '返回', creating: '正在建立...', submit: '建立空間' },
      errors: {
        passphraseMismatch: '兩次輸入的密碼短語不一致',
        deviceNameRequired: '需要填寫裝置名稱',
        alreadyInitialized: '這台裝置已經設置過了。',
        serviceUnavailable: '背景服務尚未就緒，請稍後再試。',
        generic: '建立空間失敗，請重試。',
      },
    },
    spaceReady: {
      title: '一切就緒',
      subtitle: '你的空間已就緒。現在連接另一台裝置即可開始同步。',
      actions: { invite: '連接裝置', inviting: '正在建立邀請...', later: '稍後再說' },
    },
    showInvitation: {
      status: '空間已建立',
      title: '邀請新裝置',
      subtitle: '在要加入的裝置上輸入此代碼，即可將其加入空間。',
      expiresIn: '{{remaining}} 後過期',
      expired: '邀請已過期',
      hint: '配對期間兩台裝置都必須保持在線。',
      hintExpired: '此代碼已失效。請取消並重新發起邀請。',
      actions: { cancel: '取消邀請' },
    },
    invitationIssue: {
      errors: {
        networkNotStarted: '桌面服務仍在啟動，請稍候再試。',
        noPublishableAddress: '這台裝置沒有可用於配對的網路連接。請連接網路後重試。',
        localPublicationFailed: '這台裝置無法在本地網路上發布邀請。請檢查網路連接後重試。',
        directoryTransportFailed: '無法連接邀請服務，且本地配對不可用。請檢查網路後重試。',
        directoryRejected: '邀請服務拒絕了此請求。請不要反覆重試；請匯出診斷資訊並聯繫支援。',
        directoryInvalidResponse:
          '邀請服務返回了無效回應。請再試一次；如果仍然出現，請匯出診斷資訊並聯繫支援。',
        serviceUnavailable: '配對暫時不可用，請稍候再試。',
        internal: '無法建立邀請。如果問題持續，請匯出診斷資訊並聯繫支援。',
      },
    },
    redeemInvitation: {
      title: '加入已有空間',
      subtitle: '輸入另一台裝置上顯示的邀請碼，然後提供建立空間時使用的密碼短語。',
      labels: { code: '邀請碼', passphrase: '空間密碼短語' },
      placeholders: { passphrase: '輸入主裝置上的密碼短語' },
      hint: '邀請碼有效期很短——請讓主裝置保持顯示，直到配對完成。',
      actions: { back: '返回', joining: '正在加入...', submit: '加入空間' },
      errors: {
        invitationNotFound: '此邀請碼已被使用或已失效。請讓主裝置重新生成一個。',
        invitationExpired: '此邀請已過期。請讓主裝置重新生成一個。',
        passphraseMismatch: '密碼短語不匹配。此邀請已被使用，請讓主裝置重新生成一個。',
        sponsorUnreachable: '暫時無法連接主裝置。請確保兩台裝置都在線。',
        sponsorRejected: '主裝置無法識別此代碼。請讓對方重新生成一個。',
        sponsorDeclined: '主裝置拒絕了配對請求。',
        sponsorUpgradeRequired: '另一台裝置使用的是舊版本。請在那台裝置上更新 Morvessa，然後重新生成邀請碼。',
        timeout: '配對握手超時，請重試。',
        connectionLost: '握手過程中連接中斷，請重試。',
        serviceUnavailable: '背景服務尚未就緒，請稍後再試。',
        deviceNameRequired: '這台裝置需要先設置顯示名稱才能加入。',
        generic: '無法加入空間，請重試。',
      },
    },
    joinPending: {
      title: '等待確認',
      subtitle: '正在等待加入結果。',
      processing: {
        title: '正在更新空間裝置狀態',
        subtitle: '正在完成加入。如果連接中斷，會自動繼續。',
      },
      actions: { cancel: '取消加入', back: '返回' },
      ended: {
        title: '無法加入空間',
        reasons: {
          invitation_unavailable: '該邀請已不可用。',
          authentication_rejected: '密碼短語或身份未被接受。',
          identity_conflict: '這台裝置的身份與空間衝突。',
          base_history_changed: '主裝置的空間已變化。請獲取新的邀請後重試。',
          joiner_history_ahead: '這台裝置的歷史無法加入該空間。',
          history_conflict: '兩份歷史無法合並。',
          completion_invalid: '最終確認無效，未完成的配對已停止。',
          membership_history_invalid: '成員歷史無效，未完成的配對已停止。',
          security_material_invalid: '安全材料無效，未完成的配對已停止。',
          relationship_conflict: '裝置關係衝突，未完成的配對已停止。',
          activation_state_invalid: '啟用狀態無效，未完成的配對已停止。',
          outcome_cannot_be_proven: '無法安全確認配對結果。請保留現有資料並聯繫支援。',
          peer_upgrade_required: '另一台裝置需要更新 Morvessa。',
          cancelled: '此次加入已取消。',
          expired: '此次加入已過期，未完成的配對已自動結束。',
          superseded: '更新的配對取代了此次加入。',
          removed_before_activation: '另一台裝置在確認前移除了這台裝置。',
        },
      },
    },
    pairingComplete: {
      title: '配對成功',
      connected: '已連接',
      devices: { thisDevice: '這台裝置', local: '本機', peer: '新裝置', joined: '剛剛加入' },
      points: {
        encrypted: '內容始終加密，只有已配對的裝置才能讀取。',
        sync: '兩台裝置都在線時，復制的內容會自動同步。',
      },
      actions: { done: '完成' },
    },
    importConfig: {
      title: '匯入設定',
      subtitle: '使用你在另一台裝置上匯出的設定檔案來設置這台裝置。',
      confirmSubtitle: '請檢查要匯入的內容，然後確認。',
      fileLabel: '設定包',
      chooseFile: '選擇 .zqbundle 檔案…',
      changeFile: '更換',
      passwordLabel: '空間密碼短語',
      passwordPlaceholder: '匯出裝置的密碼短語',
      passwordHint: '請使用匯出此檔案的裝置上的空間密碼短語——它用於解開此檔案。',
      note: '這台裝置將接管匯出裝置的身份和配對關係。匯入後請不要讓原裝置重新上線——兩台裝置共用一個身份會在裝置網路中產生衝突。',
      metaTitle: '待匯入的設定',
      metaAppVersion: '匯出時的版本',
      metaSourceMode: '來源類型',
      metaSourcePortable: '可攜版',
      metaSourceInstalled: '安裝版',
      metaFingerprint: '裝置指紋',
      restartingTitle: '正在重新啟動以完成匯入',
      restartingDescription: '請稍候——應用程式將重新啟動並應用程式匯入的設定。請不要關閉。',
      restartingUnlockHint: '重新啟動後需要輸入空間密碼短語來解鎖。',
      actions: { back: '返回', continue: '繼續', staging: '正在匯入…', import: '開始匯入' },
      errors: {
        invalidPassword: '密碼短語錯誤，或檔案已損壞',
        incompatible: '此設定包的版本與當前應用程式不兼容',
        generic: '匯入設定失敗，請重試。',
      },
    },
  },
  devices: {
    switchSpace: {
      button: '加入另一個空間',
      title: '切換到另一個空間',
      subtitle: '現有剪貼簿歷史將使用新的主金鑰重新加密。',
      labels: { code: '邀請碼', newPassphrase: '新空間密碼短語' },
      placeholders: { newPassphrase: '新主裝置設置的密碼短語' },
      showPassphrase: '顯示密碼短語',
      hidePassphrase: '隱藏密碼短語',
      actions: {
        switch: '切換',
        switching: '正在切換…',
        cancel: '取消',
        close: '關閉',
        retry: '重試',
        useNewCode: '輸入新代碼',
        preserveAndContinue: '保留無法讀取的歷史並繼續',
      },
      migrating: { title: '正在遷移剪貼簿歷史', phase: { preparing: '第 1 階段：正在備份歷史' } },
      pending: { title: '等待確認', subtitle: '正在等待另一台裝置確認此次切換。' },
      processing: { title: '正在完成切換', subtitle: '正在進行最終確認。如果連接失敗，會自動重試。' },
      success: {
        title: '已切換空間',
        subtitle_zero: '沒有需要遷移的剪貼簿歷史。',
        subtitle_one: '已使用新的主金鑰遷移 1 條剪貼簿記錄。',
        subtitle_other: '已使用新的主金鑰遷移 {{count}} 條剪貼簿記錄。',
        preservedUnreadable_one: '保留了 {{count}} 條在新空間中無法讀取的加密記錄。',
        preservedUnreadable_other: '保留了 {{count}} 條在新空間中無法讀取的加密記錄。',
      },
      failed: {
        title: '切換空間失敗',
        fallback: '切換空間失敗：{{reason}}',
        reasons: {
          not_setup: '這台裝置尚未完成首次設置。請先使用“建立”或“加入”。',
          pending_migration: '上一次遷移仍在進行中。請重新啟動應用程式以自動繼續。',
          not_unlocked: '空間會話已鎖定。請重新啟動應用程式，讓鑰匙圈重新解鎖。',
          sponsor_rejected: '主裝置無法識別此邀請碼。請讓對方重新生成一個。',
          sponsor_declined: '主裝置拒絕了配對。',
          sponsor_upgrade_required:
            '另一台裝置使用的是舊版本。請在那台裝置上更新 Morvessa，然後重新生成邀請碼。',
          unreadable_history_confirmation_required:
            '部分本地歷史無法用當前金鑰讀取。只有在你希望保留這些加密記錄、且不在新空間中使用它們時才繼續。',
          invitation_not_found: '邀請碼已被使用或已失效。請讓主裝置重新生成一個。',
          invitation_expired: '邀請已過期。請讓主裝置重新生成一個。',
          passphrase_mismatch: '密碼短語錯誤——請重試。',
          device_name_required: '需要裝置名稱。',
          sponsor_unreachable: '無法連接主裝置。請檢查 NAT / 中繼。',
          service_unavailable: '配對服務無法訪問，請稍後再試。',
          timeout: '握手超時。',
          connection_lost: '握手過程中連接中斷。',
          corrupted_key_material: '本地金鑰材料已損壞。',
          invalid_ciphertext: '備份記錄無法解密。請重新啟動應用程式以自動繼續。',
          internal: '內部錯誤——請查看背景服務日誌。',
        },
      },
    },
    panel: {
      danger: {
        reset: '重建空間',
        failed: '無法重建空間。請重試或重新啟動應用程式。',
        modal: {
          title: '重建空間',
          warning:
            '建立一個只包含這台裝置的新空間。本地歷史和設置會保留。舊空間的成員關係、安全狀態和待處理的邀請將被清除。需要重新配對其他裝置才能同步。',
          confirmPrompt: '輸入 RESET 以確認',
          confirmPlaceholder: 'RESET',
          confirm: '重建空間',
          resetting: '正在重建...',
          cancel: '取消',
        },
      },
    },
  },
};

export const setupTexts = { en, zh, zhTW, ja, ru, pt };
