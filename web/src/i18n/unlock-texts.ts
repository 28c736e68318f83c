/** Texts of the unlock screen, the factory reset and the profile-recovery screens. */

const admissionEn = {
  categories: {
    credential_missing: 'A required membership credential is missing',
    authentication_mismatch: 'The saved credential does not match the membership data',
    current_metadata_invalid: 'The current membership metadata is invalid',
    legacy_fallback_invalid: 'The earlier membership metadata is also invalid',
    legacy_migration_failed: 'Earlier membership data could not be upgraded safely',
    record_relation_incomplete: 'Related membership records are incomplete',
    derived_summary_invalid: 'The saved membership summary is invalid',
    generation_mismatch: 'Membership records belong to different generations',
    other_storage_error: 'The membership data could not be read',
  },
  stages: {
    credential: 'the saved credential',
    repository_metadata: 'current membership metadata',
    legacy_repository: 'earlier membership metadata',
    repository_record: 'membership records',
    recovery_summary: 'the membership summary',
    storage: 'local storage',
  },
  actions: {
    restore_credential: 'Restore the credential from a trusted copy',
    choose_backup: 'Use a known-good backup of this profile',
    rebuild_derived_state: 'Rebuild the derived membership summary with a supported recovery tool',
    export_diagnostics: 'Export diagnostics and ask for help before changing the profile',
  },
};

const en = {
  unlock: {
    lockedStatus: 'Locked',
    title: 'Unlock',
    description: 'Your data is encrypted. Please unlock to continue.',
    button: 'Unlock',
    unlocking: 'Unlocking...',
    passphraseModal: {
      title: 'Enter your space passphrase',
      description: "Enter this space's encryption passphrase to view your content and manage settings.",
      passphraseLabel: 'Passphrase',
      passphrasePlaceholder: 'Enter your passphrase',
      hint: "Use your space's encryption passphrase, not your computer's login password.",
      submit: 'Unlock',
      submitting: 'Unlocking...',
      show: 'Show passphrase',
      hide: 'Hide passphrase',
    },
    errors: {
      wrongPassphrase: 'Wrong passphrase. Please try again.',
      setupNotCompleted: 'Setup is not complete on this device yet. Please run setup first.',
      spaceNotInitialized:
        'No space exists on this device. Please initialize a new space or join from another device.',
      internal: 'Unlock failed unexpectedly. Please try again or restart the application.',
    },
    factoryReset: {
      link: 'Forgot your passphrase? Reset and start over',
      modal: {
        title: 'Reset and start over',
        warning: 'Once reset, the encrypted clipboard history stored on this device cannot be recovered.',
        confirmPrompt: 'Type RESET to confirm',
        confirmPlaceholder: 'RESET',
        confirm: 'Reset',
        resetting: 'Resetting...',
        cancel: 'Cancel',
      },
      errors: {
        keyMaterialWipeFailed:
          'Failed to wipe key material; reset did not complete. Please try again or restart the application.',
        storageFailed:
          'Key material was cleared but the status could not be saved. Please restart the application to finish resetting.',
        facadeUnavailable: 'The app is still starting up. Please wait a moment and try again.',
        internal: 'Reset failed unexpectedly. Please try again or restart the application.',
      },
    },
  },
  profileRecovery: {
    title: 'Recover local data',
    description:
      'The saved system key is missing or unusable. Enter your original encryption passphrase to recover. History, clipboard monitoring and device sync are unavailable until recovery completes.',
    submit: 'Recover and continue',
    recovering: 'Recovering…',
    restartRequired:
      'Background services could not start. Restart them to continue recovery. Your data is preserved; contact the author if this happens again.',
    restart: 'Restart background services',
    partial:
      'Some original keys are missing. Your passphrase may not recover local history or device identity. Keep your data, do not reset, and contact the author for help.',
    unsupported:
      'This version cannot read the recovery data. Keep your original files and update the app or contact the author.',
    persistenceFailed:
      'Recovered keys could not be saved. Check free disk space and system keychain permissions, then retry. Do not delete your original data.',
    corrupt: 'Recovery data could not be read. Keep your original files and backups, and contact the author.',
    failed:
      'Recovery did not complete. Retry; if it still fails, keep your original data and contact the author.',
    help: 'An incorrect passphrase never deletes data. If you forgot it or recovery keeps failing, contact us at {{support}} before clearing any data.',
  },
  profileAdmissionRecovery: {
    title: 'Your existing data could not be opened safely',
    description:
      'Morvessa could not confirm that the saved local data was safe to open, so it did not start history, clipboard monitoring, or device sync.',
    category: 'Local data needs attention',
    issue: 'Issue',
    stage: 'Found while reading',
    nextStep: 'Recommended next step',
    preserved: 'Your existing data has not been deleted or replaced.',
    help: 'Keep this profile and any backups unchanged. Export diagnostics before trying another copy or asking for help.',
    export: 'Export diagnostics',
    exporting: 'Exporting diagnostics…',
    exported: 'Diagnostics exported.',
    exportFailed:
      'Diagnostics could not be exported. Check the save location and available space, then try again.',
    ...admissionEn,
  },
};

const zh = {
  unlock: {
    lockedStatus: '已锁定',
    title: '解锁',
    description: '你的数据已加密，请解锁后继续。',
    button: '解锁',
    unlocking: '正在解锁...',
    passphraseModal: {
      title: '输入空间口令',
      description: '输入此空间的加密口令以查看内容和管理设置。',
      passphraseLabel: '口令',
      passphrasePlaceholder: '输入你的口令',
      hint: '请使用空间的加密口令，而不是电脑的登录密码。',
      submit: '解锁',
      submitting: '正在解锁...',
      show: '显示口令',
      hide: '隐藏口令',
    },
    errors: {
      wrongPassphrase: '口令错误，请重试。',
      setupNotCompleted: '此设备尚未完成设置，请先完成设置。',
      spaceNotInitialized: '此设备上没有空间。请新建空间或从其他设备加入。',
      internal: '解锁意外失败。请重试或重新启动应用。',
    },
    factoryReset: {
      link: '忘记口令？重置并重新开始',
      modal: {
        title: '重置并重新开始',
        warning: '重置后，此设备上加密保存的剪贴板历史将无法恢复。',
        confirmPrompt: '输入 RESET 以确认',
        confirmPlaceholder: 'RESET',
        confirm: '重置',
        resetting: '正在重置...',
        cancel: '取消',
      },
      errors: {
        keyMaterialWipeFailed: '清除密钥材料失败，重置未完成。请重试或重新启动应用。',
        storageFailed: '密钥材料已清除，但状态未能保存。请重新启动应用以完成重置。',
        facadeUnavailable: '应用仍在启动中，请稍候再试。',
        internal: '重置意外失败。请重试或重新启动应用。',
      },
    },
  },
  profileRecovery: {
    title: '恢复本地数据',
    description:
      '保存的系统密钥丢失或不可用。请输入原来的加密口令进行恢复。恢复完成前，历史记录、剪贴板监听和设备同步不可用。',
    submit: '恢复并继续',
    recovering: '正在恢复…',
    restartRequired:
      '后台服务未能启动。请重新启动后台服务以继续恢复。你的数据已保留；如再次发生，请联系作者。',
    restart: '重新启动后台服务',
    partial:
      '部分原始密钥缺失。口令可能无法恢复本地历史或设备身份。请保留数据，不要重置，并联系作者获取帮助。',
    unsupported: '此版本无法读取恢复数据。请保留原始文件，并更新应用或联系作者。',
    persistenceFailed: '恢复的密钥未能保存。请检查磁盘空间和系统钥匙串权限后重试。不要删除原始数据。',
    corrupt: '无法读取恢复数据。请保留原始文件和备份，并联系作者。',
    failed: '恢复未完成。请重试；如仍失败，请保留原始数据并联系作者。',
    help: '输入错误的口令不会删除任何数据。如果忘记口令或恢复一直失败，请在清除任何数据之前通过 {{support}} 联系我们。',
  },
  profileAdmissionRecovery: {
    title: '无法安全打开现有数据',
    description: 'Morvessa 无法确认保存的本地数据可以安全打开，因此没有启动历史记录、剪贴板监听和设备同步。',
    category: '本地数据需要处理',
    issue: '问题',
    stage: '发现于读取',
    nextStep: '建议的下一步',
    preserved: '你的现有数据没有被删除或替换。',
    help: '请保持此配置文件和所有备份不变。在尝试其他副本或寻求帮助之前，先导出诊断信息。',
    export: '导出诊断信息',
    exporting: '正在导出诊断信息…',
    exported: '诊断信息已导出。',
    exportFailed: '无法导出诊断信息。请检查保存位置和可用空间后重试。',
    categories: {
      credential_missing: '缺少必需的成员凭据',
      authentication_mismatch: '保存的凭据与成员数据不匹配',
      current_metadata_invalid: '当前成员元数据无效',
      legacy_fallback_invalid: '早期成员元数据也无效',
      legacy_migration_failed: '早期成员数据无法安全升级',
      record_relation_incomplete: '相关成员记录不完整',
      derived_summary_invalid: '保存的成员摘要无效',
      generation_mismatch: '成员记录属于不同的代',
      other_storage_error: '无法读取成员数据',
    },
    stages: {
      credential: '保存的凭据',
      repository_metadata: '当前成员元数据',
      legacy_repository: '早期成员元数据',
      repository_record: '成员记录',
      recovery_summary: '成员摘要',
      storage: '本地存储',
    },
    actions: {
      restore_credential: '从可信副本恢复凭据',
      choose_backup: '使用此配置文件的可靠备份',
      rebuild_derived_state: '使用受支持的恢复工具重建成员摘要',
      export_diagnostics: '在更改配置文件之前导出诊断信息并寻求帮助',
    },
  },
};

const zhTW = {
  unlock: {
    lockedStatus: '已鎖定',
    title: '解鎖',
    description: '你的資料已加密，請解鎖後繼續。',
    button: '解鎖',
    unlocking: '正在解鎖...',
    passphraseModal: {
      title: '輸入空間密碼短語',
      description: '輸入此空間的加密密碼短語以查看內容並管理設定。',
      passphraseLabel: '密碼短語',
      passphrasePlaceholder: '輸入你的密碼短語',
      hint: '請使用空間的加密密碼短語，而不是電腦的登入密碼。',
      submit: '解鎖',
      submitting: '正在解鎖...',
      show: '顯示密碼短語',
      hide: '隱藏密碼短語',
    },
    errors: {
      wrongPassphrase: '密碼短語錯誤，請再試一次。',
      setupNotCompleted: '此裝置尚未完成設定，請先完成設定。',
      spaceNotInitialized: '此裝置上沒有空間。請建立新空間或從其他裝置加入。',
      internal: '解鎖意外失敗。請再試一次或重新啟動應用程式。',
    },
    factoryReset: {
      link: '忘記密碼短語？重設並重新開始',
      modal: {
        title: '重設並重新開始',
        warning: '重設後，此裝置上加密儲存的剪貼簿歷史將無法復原。',
        confirmPrompt: '輸入 RESET 以確認',
        confirmPlaceholder: 'RESET',
        confirm: '重設',
        resetting: '正在重設...',
        cancel: '取消',
      },
      errors: {
        keyMaterialWipeFailed: '清除金鑰資料失敗，重設未完成。請再試一次或重新啟動應用程式。',
        storageFailed: '金鑰資料已清除，但狀態無法儲存。請重新啟動應用程式以完成重設。',
        facadeUnavailable: '應用程式仍在啟動中，請稍候再試。',
        internal: '重設意外失敗。請再試一次或重新啟動應用程式。',
      },
    },
  },
  profileRecovery: {
    title: '復原本機資料',
    description:
      '儲存的系統金鑰遺失或無法使用。請輸入原本的加密密碼短語以進行復原。復原完成前，歷史記錄、剪貼簿監看和裝置同步皆無法使用。',
    submit: '復原並繼續',
    recovering: '正在復原…',
    restartRequired:
      '背景服務無法啟動。請重新啟動背景服務以繼續復原。你的資料已保留；若再次發生，請聯絡作者。',
    restart: '重新啟動背景服務',
    partial:
      '部分原始金鑰遺失。密碼短語可能無法復原本機歷史或裝置身分。請保留資料、不要重設，並聯絡作者取得協助。',
    unsupported: '此版本無法讀取復原資料。請保留原始檔案，並更新應用程式或聯絡作者。',
    persistenceFailed: '復原的金鑰無法儲存。請檢查磁碟空間與系統鑰匙圈權限後再試。請勿刪除原始資料。',
    corrupt: '無法讀取復原資料。請保留原始檔案與備份，並聯絡作者。',
    failed: '復原未完成。請再試一次；若仍失敗，請保留原始資料並聯絡作者。',
    help: '輸入錯誤的密碼短語不會刪除任何資料。若忘記密碼短語或復原持續失敗，請在清除任何資料前透過 {{support}} 聯絡我們。',
  },
  profileAdmissionRecovery: {
    title: '無法安全開啟現有資料',
    description: 'Morvessa 無法確認儲存的本機資料可以安全開啟，因此沒有啟動歷史記錄、剪貼簿監看和裝置同步。',
    category: '本機資料需要處理',
    issue: '問題',
    stage: '讀取時發現於',
    nextStep: '建議的下一步',
    preserved: '你的現有資料沒有被刪除或取代。',
    help: '請保持此設定檔與所有備份不變。在嘗試其他副本或尋求協助前，先匯出診斷資訊。',
    export: '匯出診斷資訊',
    exporting: '正在匯出診斷資訊…',
    exported: '診斷資訊已匯出。',
    exportFailed: '無法匯出診斷資訊。請檢查儲存位置與可用空間後再試。',
    categories: {
      credential_missing: '缺少必要的成員憑證',
      authentication_mismatch: '儲存的憑證與成員資料不符',
      current_metadata_invalid: '目前的成員中繼資料無效',
      legacy_fallback_invalid: '早期的成員中繼資料也無效',
      legacy_migration_failed: '早期成員資料無法安全升級',
      record_relation_incomplete: '相關成員記錄不完整',
      derived_summary_invalid: '儲存的成員摘要無效',
      generation_mismatch: '成員記錄屬於不同世代',
      other_storage_error: '無法讀取成員資料',
    },
    stages: {
      credential: '儲存的憑證',
      repository_metadata: '目前的成員中繼資料',
      legacy_repository: '早期的成員中繼資料',
      repository_record: '成員記錄',
      recovery_summary: '成員摘要',
      storage: '本機儲存空間',
    },
    actions: {
      restore_credential: '從可信任的副本還原憑證',
      choose_backup: '使用此設定檔的可靠備份',
      rebuild_derived_state: '使用受支援的復原工具重建成員摘要',
      export_diagnostics: '在變更設定檔前匯出診斷資訊並尋求協助',
    },
  },
};

const ja = {
  unlock: {
    lockedStatus: 'ロック中',
    title: 'ロック解除',
    description: 'データは暗号化されています。続けるにはロックを解除してください。',
    button: 'ロック解除',
    unlocking: 'ロック解除中...',
    passphraseModal: {
      title: 'スペースのパスフレーズを入力',
      description: 'コンテンツの表示と設定の管理には、このスペースの暗号化パスフレーズを入力してください。',
      passphraseLabel: 'パスフレーズ',
      passphrasePlaceholder: 'パスフレーズを入力',
      hint: 'コンピューターのログインパスワードではなく、スペースの暗号化パスフレーズを使ってください。',
      submit: 'ロック解除',
      submitting: 'ロック解除中...',
      show: 'パスフレーズを表示',
      hide: 'パスフレーズを隠す',
    },
    errors: {
      wrongPassphrase: 'パスフレーズが違います。もう一度お試しください。',
      setupNotCompleted:
        'このデバイスのセットアップはまだ完了していません。先にセットアップを行ってください。',
      spaceNotInitialized:
        'このデバイスにはスペースがありません。新しいスペースを作成するか、別のデバイスから参加してください。',
      internal: 'ロック解除に失敗しました。もう一度試すか、アプリを再起動してください。',
    },
    factoryReset: {
      link: 'パスフレーズを忘れた場合：リセットしてやり直す',
      modal: {
        title: 'リセットしてやり直す',
        warning: 'リセットすると、このデバイスに暗号化して保存されたクリップボード履歴は復元できません。',
        confirmPrompt: '確認のため RESET と入力してください',
        confirmPlaceholder: 'RESET',
        confirm: 'リセット',
        resetting: 'リセット中...',
        cancel: 'キャンセル',
      },
      errors: {
        keyMaterialWipeFailed:
          '鍵情報を消去できず、リセットは完了しませんでした。もう一度試すか、アプリを再起動してください。',
        storageFailed:
          '鍵情報は消去されましたが、状態を保存できませんでした。リセットを完了するにはアプリを再起動してください。',
        facadeUnavailable: 'アプリはまだ起動中です。少し待ってからもう一度お試しください。',
        internal: 'リセットに失敗しました。もう一度試すか、アプリを再起動してください。',
      },
    },
  },
  profileRecovery: {
    title: 'ローカルデータを復旧',
    description:
      '保存されたシステム鍵が見つからないか使用できません。復旧するには元の暗号化パスフレーズを入力してください。復旧が終わるまで、履歴、クリップボードの監視、デバイス同期は使えません。',
    submit: '復旧して続ける',
    recovering: '復旧中…',
    restartRequired:
      'バックグラウンドサービスを起動できませんでした。復旧を続けるには再起動してください。データは保持されています。再発する場合は作者に連絡してください。',
    restart: 'バックグラウンドサービスを再起動',
    partial:
      '元の鍵の一部が見つかりません。パスフレーズではローカル履歴やデバイス ID を復旧できない可能性があります。データを保持し、リセットせず、作者に相談してください。',
    unsupported:
      'このバージョンでは復旧データを読み取れません。元のファイルを保持し、アプリを更新するか作者に連絡してください。',
    persistenceFailed:
      '復旧した鍵を保存できませんでした。空き容量とシステムのキーチェーン権限を確認して再試行してください。元のデータは削除しないでください。',
    corrupt: '復旧データを読み取れませんでした。元のファイルとバックアップを保持し、作者に連絡してください。',
    failed:
      '復旧が完了しませんでした。再試行し、それでも失敗する場合は元のデータを保持して作者に連絡してください。',
    help: '誤ったパスフレーズでデータが削除されることはありません。忘れた場合や復旧が失敗し続ける場合は、データを消去する前に {{support}} までご連絡ください。',
  },
  profileAdmissionRecovery: {
    title: '既存のデータを安全に開けませんでした',
    description:
      'Morvessa は保存されたローカルデータを安全に開けることを確認できなかったため、履歴、クリップボードの監視、デバイス同期を開始しませんでした。',
    category: 'ローカルデータに対応が必要です',
    issue: '問題',
    stage: '読み取り中に検出',
    nextStep: '推奨される次の手順',
    preserved: '既存のデータは削除も置き換えもされていません。',
    help: 'このプロファイルとバックアップはそのままにしてください。別のコピーを試す前や相談する前に、診断情報をエクスポートしてください。',
    export: '診断情報をエクスポート',
    exporting: '診断情報をエクスポート中…',
    exported: '診断情報をエクスポートしました。',
    exportFailed:
      '診断情報をエクスポートできませんでした。保存先と空き容量を確認して、もう一度お試しください。',
    categories: {
      credential_missing: '必要なメンバー資格情報がありません',
      authentication_mismatch: '保存された資格情報がメンバーデータと一致しません',
      current_metadata_invalid: '現在のメンバーメタデータが無効です',
      legacy_fallback_invalid: '以前のメンバーメタデータも無効です',
      legacy_migration_failed: '以前のメンバーデータを安全にアップグレードできませんでした',
      record_relation_incomplete: '関連するメンバーレコードが不完全です',
      derived_summary_invalid: '保存されたメンバー概要が無効です',
      generation_mismatch: 'メンバーレコードの世代が一致しません',
      other_storage_error: 'メンバーデータを読み取れませんでした',
    },
    stages: {
      credential: '保存された資格情報',
      repository_metadata: '現在のメンバーメタデータ',
      legacy_repository: '以前のメンバーメタデータ',
      repository_record: 'メンバーレコード',
      recovery_summary: 'メンバー概要',
      storage: 'ローカルストレージ',
    },
    actions: {
      restore_credential: '信頼できるコピーから資格情報を復元する',
      choose_backup: 'このプロファイルの正常なバックアップを使う',
      rebuild_derived_state: '対応する復旧ツールでメンバー概要を再構築する',
      export_diagnostics: 'プロファイルを変更する前に診断情報をエクスポートして相談する',
    },
  },
};

const ru = {
  unlock: {
    lockedStatus: 'Заблокировано',
    title: 'Разблокировать',
    description: 'Ваши данные зашифрованы. Разблокируйте, чтобы продолжить.',
    button: 'Разблокировать',
    unlocking: 'Разблокировка...',
    passphraseModal: {
      title: 'Введите парольную фразу пространства',
      description:
        'Введите парольную фразу шифрования этого пространства, чтобы видеть содержимое и менять настройки.',
      passphraseLabel: 'Парольная фраза',
      passphrasePlaceholder: 'Введите парольную фразу',
      hint: 'Используйте парольную фразу шифрования пространства, а не пароль входа в компьютер.',
      submit: 'Разблокировать',
      submitting: 'Разблокировка...',
      show: 'Показать парольную фразу',
      hide: 'Скрыть парольную фразу',
    },
    errors: {
      wrongPassphrase: 'Неверная парольная фраза. Попробуйте ещё раз.',
      setupNotCompleted: 'Настройка на этом устройстве ещё не завершена. Сначала выполните настройку.',
      spaceNotInitialized:
        'На этом устройстве нет пространства. Создайте новое пространство или присоединитесь с другого устройства.',
      internal: 'Не удалось разблокировать. Попробуйте ещё раз или перезапустите приложение.',
    },
    factoryReset: {
      link: 'Забыли парольную фразу? Сбросить и начать заново',
      modal: {
        title: 'Сбросить и начать заново',
        warning: 'После сброса зашифрованную историю буфера обмена на этом устройстве восстановить нельзя.',
        confirmPrompt: 'Введите RESET для подтверждения',
        confirmPlaceholder: 'RESET',
        confirm: 'Сбросить',
        resetting: 'Сброс...',
        cancel: 'Отмена',
      },
      errors: {
        keyMaterialWipeFailed:
          'Не удалось стереть ключи; сброс не завершён. Попробуйте ещё раз или перезапустите приложение.',
        storageFailed:
          'Ключи стёрты, но состояние не удалось сохранить. Перезапустите приложение, чтобы завершить сброс.',
        facadeUnavailable: 'Приложение ещё запускается. Подождите немного и попробуйте снова.',
        internal: 'Не удалось выполнить сброс. Попробуйте ещё раз или перезапустите приложение.',
      },
    },
  },
  profileRecovery: {
    title: 'Восстановление локальных данных',
    description:
      'Сохранённый системный ключ отсутствует или непригоден. Введите исходную парольную фразу шифрования для восстановления. История, отслеживание буфера обмена и синхронизация устройств недоступны до завершения восстановления.',
    submit: 'Восстановить и продолжить',
    recovering: 'Восстановление…',
    restartRequired:
      'Фоновые службы не запустились. Перезапустите их, чтобы продолжить восстановление. Ваши данные сохранены; если это повторится, свяжитесь с автором.',
    restart: 'Перезапустить фоновые службы',
    partial:
      'Часть исходных ключей отсутствует. Парольная фраза может не восстановить локальную историю или идентичность устройства. Сохраните данные, не выполняйте сброс и обратитесь к автору за помощью.',
    unsupported:
      'Эта версия не может прочитать данные восстановления. Сохраните исходные файлы и обновите приложение или свяжитесь с автором.',
    persistenceFailed:
      'Восстановленные ключи не удалось сохранить. Проверьте свободное место и права доступа к системной связке ключей, затем повторите. Не удаляйте исходные данные.',
    corrupt:
      'Не удалось прочитать данные восстановления. Сохраните исходные файлы и резервные копии и свяжитесь с автором.',
    failed:
      'Восстановление не завершено. Повторите попытку; если ошибка сохранится, сохраните исходные данные и свяжитесь с автором.',
    help: 'Неверная парольная фраза никогда не удаляет данные. Если вы её забыли или восстановление не удаётся, напишите нам ({{support}}) до удаления каких-либо данных.',
  },
  profileAdmissionRecovery: {
    title: 'Существующие данные не удалось безопасно открыть',
    description:
      'Morvessa не смогла подтвердить, что сохранённые локальные данные безопасно открывать, поэтому история, отслеживание буфера обмена и синхронизация устройств не запущены.',
    category: 'Локальные данные требуют внимания',
    issue: 'Проблема',
    stage: 'Обнаружено при чтении',
    nextStep: 'Рекомендуемый шаг',
    preserved: 'Ваши существующие данные не удалены и не заменены.',
    help: 'Не изменяйте этот профиль и резервные копии. Экспортируйте диагностику, прежде чем пробовать другую копию или обращаться за помощью.',
    export: 'Экспорт диагностики',
    exporting: 'Экспорт диагностики…',
    exported: 'Диагностика экспортирована.',
    exportFailed:
      'Не удалось экспортировать диагностику. Проверьте место сохранения и свободное место и повторите.',
    categories: {
      credential_missing: 'Отсутствует необходимый учётный ключ участника',
      authentication_mismatch: 'Сохранённый учётный ключ не соответствует данным участника',
      current_metadata_invalid: 'Текущие метаданные участника недействительны',
      legacy_fallback_invalid: 'Прежние метаданные участника тоже недействительны',
      legacy_migration_failed: 'Прежние данные участника не удалось безопасно обновить',
      record_relation_incomplete: 'Связанные записи участника неполны',
      derived_summary_invalid: 'Сохранённая сводка участника недействительна',
      generation_mismatch: 'Записи участника относятся к разным поколениям',
      other_storage_error: 'Не удалось прочитать данные участника',
    },
    stages: {
      credential: 'сохранённый учётный ключ',
      repository_metadata: 'текущие метаданные участника',
      legacy_repository: 'прежние метаданные участника',
      repository_record: 'записи участника',
      recovery_summary: 'сводка участника',
      storage: 'локальное хранилище',
    },
    actions: {
      restore_credential: 'Восстановить учётный ключ из надёжной копии',
      choose_backup: 'Использовать проверенную резервную копию этого профиля',
      rebuild_derived_state: 'Перестроить сводку участника поддерживаемым средством восстановления',
      export_diagnostics: 'Экспортировать диагностику и обратиться за помощью до изменения профиля',
    },
  },
};

const pt = {
  unlock: {
    lockedStatus: 'Bloqueado',
    title: 'Desbloquear',
    description: 'Seus dados estão criptografados. Desbloqueie para continuar.',
    button: 'Desbloquear',
    unlocking: 'Desbloqueando...',
    passphraseModal: {
      title: 'Digite a frase secreta do espaço',
      description:
        'Digite a frase secreta de criptografia deste espaço para ver o conteúdo e gerenciar as configurações.',
      passphraseLabel: 'Frase secreta',
      passphrasePlaceholder: 'Digite sua frase secreta',
      hint: 'Use a frase secreta de criptografia do espaço, não a senha de login do computador.',
      submit: 'Desbloquear',
      submitting: 'Desbloqueando...',
      show: 'Mostrar frase secreta',
      hide: 'Ocultar frase secreta',
    },
    errors: {
      wrongPassphrase: 'Frase secreta incorreta. Tente novamente.',
      setupNotCompleted:
        'A configuração ainda não foi concluída neste dispositivo. Conclua a configuração primeiro.',
      spaceNotInitialized:
        'Não existe espaço neste dispositivo. Crie um novo espaço ou entre a partir de outro dispositivo.',
      internal: 'O desbloqueio falhou inesperadamente. Tente novamente ou reinicie o aplicativo.',
    },
    factoryReset: {
      link: 'Esqueceu a frase secreta? Redefinir e começar de novo',
      modal: {
        title: 'Redefinir e começar de novo',
        warning:
          'Depois de redefinir, o histórico criptografado da área de transferência deste dispositivo não poderá ser recuperado.',
        confirmPrompt: 'Digite RESET para confirmar',
        confirmPlaceholder: 'RESET',
        confirm: 'Redefinir',
        resetting: 'Redefinindo...',
        cancel: 'Cancelar',
      },
      errors: {
        keyMaterialWipeFailed:
          'Falha ao apagar as chaves; a redefinição não foi concluída. Tente novamente ou reinicie o aplicativo.',
        storageFailed:
          'As chaves foram apagadas, mas o estado não pôde ser salvo. Reinicie o aplicativo para concluir a redefinição.',
        facadeUnavailable: 'O aplicativo ainda está iniciando. Aguarde um momento e tente novamente.',
        internal: 'A redefinição falhou inesperadamente. Tente novamente ou reinicie o aplicativo.',
      },
    },
  },
  profileRecovery: {
    title: 'Recuperar dados locais',
    description:
      'A chave do sistema salva está ausente ou inutilizável. Digite sua frase secreta de criptografia original para recuperar. Histórico, monitoramento da área de transferência e sincronização de dispositivos ficam indisponíveis até a recuperação terminar.',
    submit: 'Recuperar e continuar',
    recovering: 'Recuperando…',
    restartRequired:
      'Os serviços em segundo plano não iniciaram. Reinicie-os para continuar a recuperação. Seus dados estão preservados; contate o autor se isso acontecer de novo.',
    restart: 'Reiniciar serviços em segundo plano',
    partial:
      'Algumas chaves originais estão ausentes. Sua frase secreta pode não recuperar o histórico local ou a identidade do dispositivo. Mantenha seus dados, não redefina e contate o autor para obter ajuda.',
    unsupported:
      'Esta versão não consegue ler os dados de recuperação. Mantenha os arquivos originais e atualize o aplicativo ou contate o autor.',
    persistenceFailed:
      'As chaves recuperadas não puderam ser salvas. Verifique o espaço livre e as permissões do chaveiro do sistema e tente novamente. Não apague os dados originais.',
    corrupt:
      'Os dados de recuperação não puderam ser lidos. Mantenha os arquivos originais e os backups e contate o autor.',
    failed:
      'A recuperação não foi concluída. Tente novamente; se continuar falhando, mantenha os dados originais e contate o autor.',
    help: 'Uma frase secreta incorreta nunca apaga dados. Se você a esqueceu ou a recuperação continuar falhando, fale conosco em {{support}} antes de apagar qualquer dado.',
  },
  profileAdmissionRecovery: {
    title: 'Seus dados existentes não puderam ser abertos com segurança',
    description:
      'O Morvessa não conseguiu confirmar que os dados locais salvos eram seguros para abrir, por isso não iniciou o histórico, o monitoramento da área de transferência nem a sincronização de dispositivos.',
    category: 'Os dados locais precisam de atenção',
    issue: 'Problema',
    stage: 'Encontrado ao ler',
    nextStep: 'Próximo passo recomendado',
    preserved: 'Seus dados existentes não foram apagados nem substituídos.',
    help: 'Mantenha este perfil e os backups inalterados. Exporte o diagnóstico antes de tentar outra cópia ou pedir ajuda.',
    export: 'Exportar diagnóstico',
    exporting: 'Exportando diagnóstico…',
    exported: 'Diagnóstico exportado.',
    exportFailed:
      'Não foi possível exportar o diagnóstico. Verifique o local de salvamento e o espaço livre e tente novamente.',
    categories: {
      credential_missing: 'Uma credencial de membro necessária está ausente',
      authentication_mismatch: 'A credencial salva não corresponde aos dados de membro',
      current_metadata_invalid: 'Os metadados de membro atuais são inválidos',
      legacy_fallback_invalid: 'Os metadados de membro anteriores também são inválidos',
      legacy_migration_failed: 'Os dados de membro anteriores não puderam ser atualizados com segurança',
      record_relation_incomplete: 'Os registros de membro relacionados estão incompletos',
      derived_summary_invalid: 'O resumo de membro salvo é inválido',
      generation_mismatch: 'Os registros de membro pertencem a gerações diferentes',
      other_storage_error: 'Os dados de membro não puderam ser lidos',
    },
    stages: {
      credential: 'a credencial salva',
      repository_metadata: 'metadados de membro atuais',
      legacy_repository: 'metadados de membro anteriores',
      repository_record: 'registros de membro',
      recovery_summary: 'o resumo de membro',
      storage: 'armazenamento local',
    },
    actions: {
      restore_credential: 'Restaurar a credencial a partir de uma cópia confiável',
      choose_backup: 'Usar um backup confiável deste perfil',
      rebuild_derived_state: 'Reconstruir o resumo de membro com uma ferramenta de recuperação compatível',
      export_diagnostics: 'Exportar o diagnóstico e pedir ajuda antes de alterar o perfil',
    },
  },
};

export const unlockTexts = { en, zh, zhTW, ja, ru, pt };
