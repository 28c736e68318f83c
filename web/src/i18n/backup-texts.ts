/** Texts of the storage settings' backup groups: configuration bundles and upgrade backups. */

const en = {
  settings: {
    sections: {
      storage: {
        configBackup: {
          label: 'Config backup & migration',
          export: {
            label: 'Export config',
            description:
              "Pack all of your config, history, and device identity into one encrypted file to move to another computer. It's protected by your Space passphrase — no extra password needed",
            button: 'Export config…',
            exporting: 'Exporting…',
            success: 'Config exported',
            lockedError: 'Unlock first, then export the config',
            genericError: 'Failed to export config',
          },
          import: {
            label: 'Import config',
            description:
              'Restore config from an exported file. This is a device move: this machine becomes that exported device, replacing whatever is here now',
            button: 'Import config…',
            passwordTitle: 'Enter your Space passphrase',
            passwordDescription:
              "Enter the Space passphrase of the device this file was exported from — that's what unlocks it.",
            passwordLabel: 'Space passphrase',
            passwordPlaceholder: 'Space passphrase of the exported device',
            passwordConfirmButton: 'Continue',
            confirmTitle: 'Confirm import: this is a device move',
            confirmDescription:
              "Importing makes this machine join under the exported device's identity and replaces the config currently on it. Review carefully — this cannot be undone.",
            warningMove:
              'This machine will become that exported device, taking over its identity and pairings.',
            warningNoDualOnline:
              'After this, do not bring the original device back online. Two devices sharing one identity online will conflict with each other on the device network.',
            warningReplace:
              "Any config and history currently on this machine will be replaced by the imported one. If this machine is already in use, make sure there's nothing on it you want to keep.",
            metaTitle: 'Config to import',
            metaAppVersion: 'Exported from version',
            metaSourceMode: 'Source type',
            metaSourcePortable: 'Portable',
            metaSourceInstalled: 'Installed',
            metaFingerprint: 'Device fingerprint',
            confirmButton: 'I understand, start import',
            cancelButton: 'Cancel',
            staging: 'Importing…',
            restartingTitle: 'Restarting to finish import',
            restartingDescription:
              'Please wait — the app will restart and apply the imported config. Do not close it.',
            restartingUnlockHint: "After the restart you'll need to enter your Space passphrase to unlock.",
            invalidPasswordError: 'Wrong passphrase, or the file is corrupted',
            incompatibleError: "This config bundle's version is not compatible with the current app",
            genericError: 'Failed to import config',
          },
        },
        upgradeBackups: {
          label: 'Upgrade backups',
          description:
            'A backup is created before a data upgrade. The latest 5 are kept automatically, and older ones are removed.',
          count: '{{count}} of 5 backups',
          loading: 'Loading backups…',
          loadFailed: 'Backups could not be loaded.',
          retry: 'Retry',
          empty: 'No upgrade backups yet.',
          unknownVersion: 'Unknown version',
          versionChange: 'Version {{source}} → {{target}}',
          deleteLabel: 'Delete backup from {{date}}',
          confirmTitle: 'Delete this upgrade backup?',
          confirmDescription: 'This removes the backup permanently. Your current data will not be changed.',
          cancel: 'Cancel',
          delete: 'Delete backup',
          deleting: 'Deleting…',
          deleted: 'Backup deleted',
          deleteFailed: 'Failed to delete backup',
        },
      },
    },
  },
};

type Texts = typeof en;
type Section = Texts['settings']['sections']['storage'];
const wrap = (storage: Section): Texts => ({ settings: { sections: { storage } } });

const zh = wrap({
  configBackup: {
    label: '配置备份与迁移',
    export: {
      label: '导出配置',
      description:
        '将你的全部配置、历史和设备身份打包成一个加密文件，以迁移到另一台电脑。它由你的空间口令保护，无需另设密码',
      button: '导出配置…',
      exporting: '正在导出…',
      success: '配置已导出',
      lockedError: '请先解锁，再导出配置',
      genericError: '导出配置失败',
    },
    import: {
      label: '导入配置',
      description: '从导出的文件恢复配置。这是一次设备迁移：本机将成为导出的那台设备，替换此处现有的一切',
      button: '导入配置…',
      passwordTitle: '输入空间口令',
      passwordDescription: '输入导出此文件的设备所用的空间口令，用它来解开文件。',
      passwordLabel: '空间口令',
      passwordPlaceholder: '导出设备的空间口令',
      passwordConfirmButton: '继续',
      confirmTitle: '确认导入：这是一次设备迁移',
      confirmDescription:
        '导入后，本机将以导出设备的身份加入，并替换本机当前的配置。请仔细核对，此操作无法撤销。',
      warningMove: '本机将成为那台导出的设备，接管它的身份和配对。',
      warningNoDualOnline: '此后请勿让原设备重新上线。共用同一身份的两台设备同时在线会在设备网络中相互冲突。',
      warningReplace:
        '本机当前的所有配置和历史将被导入的内容替换。如果本机已在使用，请确认没有需要保留的内容。',
      metaTitle: '待导入的配置',
      metaAppVersion: '导出时的版本',
      metaSourceMode: '来源类型',
      metaSourcePortable: '便携版',
      metaSourceInstalled: '安装版',
      metaFingerprint: '设备指纹',
      confirmButton: '我已了解，开始导入',
      cancelButton: '取消',
      staging: '正在导入…',
      restartingTitle: '正在重启以完成导入',
      restartingDescription: '请稍候，应用将重启并应用导入的配置。请勿关闭。',
      restartingUnlockHint: '重启后需要输入空间口令解锁。',
      invalidPasswordError: '口令错误，或文件已损坏',
      incompatibleError: '此配置包的版本与当前应用不兼容',
      genericError: '导入配置失败',
    },
  },
  upgradeBackups: {
    label: '升级备份',
    description: '数据升级前会创建备份。自动保留最近 5 个，较旧的会被移除。',
    count: '{{count}} / 5 个备份',
    loading: '正在加载备份…',
    loadFailed: '无法加载备份。',
    retry: '重试',
    empty: '暂无升级备份。',
    unknownVersion: '未知版本',
    versionChange: '版本 {{source}} → {{target}}',
    deleteLabel: '删除 {{date}} 的备份',
    confirmTitle: '删除此升级备份？',
    confirmDescription: '备份将被永久删除。你当前的数据不会改变。',
    cancel: '取消',
    delete: '删除备份',
    deleting: '正在删除…',
    deleted: '备份已删除',
    deleteFailed: '删除备份失败',
  },
});

const zhTW = wrap({
  configBackup: {
    label: '設定備份與移轉',
    export: {
      label: '匯出設定',
      description:
        '將你的所有設定、歷史與裝置身分打包成一個加密檔案，以移轉到另一台電腦。它受你的空間密碼短語保護，不需要另設密碼',
      button: '匯出設定…',
      exporting: '正在匯出…',
      success: '設定已匯出',
      lockedError: '請先解鎖，再匯出設定',
      genericError: '匯出設定失敗',
    },
    import: {
      label: '匯入設定',
      description: '從匯出的檔案還原設定。這是一次裝置移轉：這台電腦會成為匯出的那台裝置，取代這裡現有的一切',
      button: '匯入設定…',
      passwordTitle: '輸入空間密碼短語',
      passwordDescription: '輸入匯出此檔案的裝置所用的空間密碼短語，用來解開檔案。',
      passwordLabel: '空間密碼短語',
      passwordPlaceholder: '匯出裝置的空間密碼短語',
      passwordConfirmButton: '繼續',
      confirmTitle: '確認匯入：這是一次裝置移轉',
      confirmDescription:
        '匯入後，這台電腦會以匯出裝置的身分加入，並取代目前的設定。請仔細確認，此操作無法復原。',
      warningMove: '這台電腦會成為那台匯出的裝置，接管它的身分與配對。',
      warningNoDualOnline: '之後請勿讓原裝置重新上線。共用同一身分的兩台裝置同時上線會在裝置網路中互相衝突。',
      warningReplace:
        '這台電腦目前的所有設定與歷史都會被匯入的內容取代。若這台電腦已在使用中，請確認沒有需要保留的內容。',
      metaTitle: '要匯入的設定',
      metaAppVersion: '匯出時的版本',
      metaSourceMode: '來源類型',
      metaSourcePortable: '可攜版',
      metaSourceInstalled: '安裝版',
      metaFingerprint: '裝置指紋',
      confirmButton: '我了解，開始匯入',
      cancelButton: '取消',
      staging: '正在匯入…',
      restartingTitle: '正在重新啟動以完成匯入',
      restartingDescription: '請稍候，應用程式將重新啟動並套用匯入的設定。請勿關閉。',
      restartingUnlockHint: '重新啟動後需要輸入空間密碼短語解鎖。',
      invalidPasswordError: '密碼短語錯誤，或檔案已損毀',
      incompatibleError: '此設定包的版本與目前的應用程式不相容',
      genericError: '匯入設定失敗',
    },
  },
  upgradeBackups: {
    label: '升級備份',
    description: '資料升級前會建立備份。會自動保留最近 5 個，較舊的會被移除。',
    count: '{{count}} / 5 個備份',
    loading: '正在載入備份…',
    loadFailed: '無法載入備份。',
    retry: '重試',
    empty: '尚無升級備份。',
    unknownVersion: '未知版本',
    versionChange: '版本 {{source}} → {{target}}',
    deleteLabel: '刪除 {{date}} 的備份',
    confirmTitle: '刪除此升級備份？',
    confirmDescription: '備份將被永久刪除。你目前的資料不會改變。',
    cancel: '取消',
    delete: '刪除備份',
    deleting: '正在刪除…',
    deleted: '備份已刪除',
    deleteFailed: '刪除備份失敗',
  },
});

const ja = wrap({
  configBackup: {
    label: '設定のバックアップと移行',
    export: {
      label: '設定をエクスポート',
      description:
        '設定、履歴、デバイス ID をすべて 1 つの暗号化ファイルにまとめ、別のコンピューターへ移せます。スペースのパスフレーズで保護されるため、別のパスワードは不要です',
      button: '設定をエクスポート…',
      exporting: 'エクスポート中…',
      success: '設定をエクスポートしました',
      lockedError: 'ロックを解除してから設定をエクスポートしてください',
      genericError: '設定をエクスポートできませんでした',
    },
    import: {
      label: '設定をインポート',
      description:
        'エクスポートしたファイルから設定を復元します。これはデバイスの移行です。このマシンはエクスポート元のデバイスになり、ここにあるものは置き換えられます',
      button: '設定をインポート…',
      passwordTitle: 'スペースのパスフレーズを入力',
      passwordDescription:
        'このファイルをエクスポートしたデバイスのスペースのパスフレーズを入力してください。それでファイルが開きます。',
      passwordLabel: 'スペースのパスフレーズ',
      passwordPlaceholder: 'エクスポート元デバイスのスペースのパスフレーズ',
      passwordConfirmButton: '続ける',
      confirmTitle: 'インポートの確認：これはデバイスの移行です',
      confirmDescription:
        'インポートすると、このマシンはエクスポート元デバイスの ID で参加し、現在の設定は置き換えられます。よく確認してください。元に戻せません。',
      warningMove: 'このマシンはエクスポート元のデバイスになり、その ID とペアリングを引き継ぎます。',
      warningNoDualOnline:
        '今後、元のデバイスをオンラインに戻さないでください。同じ ID の 2 台が同時にオンラインになると、デバイスネットワークで衝突します。',
      warningReplace:
        'このマシンにある設定と履歴はすべてインポートした内容に置き換えられます。すでに使っている場合は、残したいものがないか確認してください。',
      metaTitle: 'インポートする設定',
      metaAppVersion: 'エクスポート元のバージョン',
      metaSourceMode: '種類',
      metaSourcePortable: 'ポータブル',
      metaSourceInstalled: 'インストール版',
      metaFingerprint: 'デバイスのフィンガープリント',
      confirmButton: '理解しました。インポートを開始',
      cancelButton: 'キャンセル',
      staging: 'インポート中…',
      restartingTitle: 'インポートを完了するため再起動しています',
      restartingDescription:
        'お待ちください。アプリが再起動してインポートした設定を適用します。閉じないでください。',
      restartingUnlockHint: '再起動後、ロック解除のためスペースのパスフレーズの入力が必要です。',
      invalidPasswordError: 'パスフレーズが違うか、ファイルが壊れています',
      incompatibleError: 'この設定パッケージのバージョンは現在のアプリと互換性がありません',
      genericError: '設定をインポートできませんでした',
    },
  },
  upgradeBackups: {
    label: 'アップグレードのバックアップ',
    description:
      'データのアップグレード前にバックアップが作られます。最新の 5 件が自動で保持され、古いものは削除されます。',
    count: '{{count}} / 5 件のバックアップ',
    loading: 'バックアップを読み込んでいます…',
    loadFailed: 'バックアップを読み込めませんでした。',
    retry: '再試行',
    empty: 'アップグレードのバックアップはまだありません。',
    unknownVersion: '不明なバージョン',
    versionChange: 'バージョン {{source}} → {{target}}',
    deleteLabel: '{{date}} のバックアップを削除',
    confirmTitle: 'このアップグレードのバックアップを削除しますか？',
    confirmDescription: 'バックアップは完全に削除されます。現在のデータは変わりません。',
    cancel: 'キャンセル',
    delete: 'バックアップを削除',
    deleting: '削除中…',
    deleted: 'バックアップを削除しました',
    deleteFailed: 'バックアップを削除できませんでした',
  },
});

const ru = wrap({
  configBackup: {
    label: 'Резервная копия и перенос настроек',
    export: {
      label: 'Экспорт настроек',
      description:
        'Упакуйте все настройки, историю и идентичность устройства в один зашифрованный файл, чтобы перенести их на другой компьютер. Он защищён парольной фразой пространства — отдельный пароль не нужен',
      button: 'Экспортировать настройки…',
      exporting: 'Экспорт…',
      success: 'Настройки экспортированы',
      lockedError: 'Сначала разблокируйте, затем экспортируйте настройки',
      genericError: 'Не удалось экспортировать настройки',
    },
    import: {
      label: 'Импорт настроек',
      description:
        'Восстановить настройки из экспортированного файла. Это перенос устройства: этот компьютер станет экспортированным устройством и заменит всё, что здесь есть',
      button: 'Импортировать настройки…',
      passwordTitle: 'Введите парольную фразу пространства',
      passwordDescription:
        'Введите парольную фразу пространства того устройства, с которого экспортирован файл, — она его открывает.',
      passwordLabel: 'Парольная фраза пространства',
      passwordPlaceholder: 'Парольная фраза экспортировавшего устройства',
      passwordConfirmButton: 'Продолжить',
      confirmTitle: 'Подтвердите импорт: это перенос устройства',
      confirmDescription:
        'После импорта этот компьютер войдёт под идентичностью экспортированного устройства, а текущие настройки будут заменены. Проверьте внимательно — отменить это нельзя.',
      warningMove:
        'Этот компьютер станет экспортированным устройством и получит его идентичность и сопряжения.',
      warningNoDualOnline:
        'После этого не подключайте исходное устройство к сети. Два устройства с одной идентичностью в сети будут конфликтовать.',
      warningReplace:
        'Все текущие настройки и история на этом компьютере будут заменены импортированными. Если компьютер уже используется, убедитесь, что на нём нет ничего нужного.',
      metaTitle: 'Импортируемые настройки',
      metaAppVersion: 'Экспортировано из версии',
      metaSourceMode: 'Тип источника',
      metaSourcePortable: 'Портативная',
      metaSourceInstalled: 'Установленная',
      metaFingerprint: 'Отпечаток устройства',
      confirmButton: 'Понимаю, начать импорт',
      cancelButton: 'Отмена',
      staging: 'Импорт…',
      restartingTitle: 'Перезапуск для завершения импорта',
      restartingDescription:
        'Подождите — приложение перезапустится и применит импортированные настройки. Не закрывайте его.',
      restartingUnlockHint:
        'После перезапуска нужно будет ввести парольную фразу пространства для разблокировки.',
      invalidPasswordError: 'Неверная парольная фраза или файл повреждён',
      incompatibleError: 'Версия этого пакета настроек несовместима с текущим приложением',
      genericError: 'Не удалось импортировать настройки',
    },
  },
  upgradeBackups: {
    label: 'Резервные копии обновлений',
    description:
      'Перед обновлением данных создаётся резервная копия. Последние 5 хранятся автоматически, более старые удаляются.',
    count: '{{count}} из 5 копий',
    loading: 'Загрузка копий…',
    loadFailed: 'Не удалось загрузить резервные копии.',
    retry: 'Повторить',
    empty: 'Резервных копий обновлений пока нет.',
    unknownVersion: 'Неизвестная версия',
    versionChange: 'Версия {{source}} → {{target}}',
    deleteLabel: 'Удалить копию от {{date}}',
    confirmTitle: 'Удалить эту резервную копию?',
    confirmDescription: 'Копия будет удалена навсегда. Текущие данные не изменятся.',
    cancel: 'Отмена',
    delete: 'Удалить копию',
    deleting: 'Удаление…',
    deleted: 'Копия удалена',
    deleteFailed: 'Не удалось удалить копию',
  },
});

const pt = wrap({
  configBackup: {
    label: 'Backup e migração de configuração',
    export: {
      label: 'Exportar configuração',
      description:
        'Reúna toda a sua configuração, histórico e identidade do dispositivo em um arquivo criptografado para levar a outro computador. Ele é protegido pela frase secreta do Espaço — não precisa de outra senha',
      button: 'Exportar configuração…',
      exporting: 'Exportando…',
      success: 'Configuração exportada',
      lockedError: 'Desbloqueie primeiro e depois exporte a configuração',
      genericError: 'Falha ao exportar a configuração',
    },
    import: {
      label: 'Importar configuração',
      description:
        'Restaurar a configuração de um arquivo exportado. Isto é uma mudança de dispositivo: esta máquina passa a ser o dispositivo exportado, substituindo o que há aqui',
      button: 'Importar configuração…',
      passwordTitle: 'Digite a frase secreta do Espaço',
      passwordDescription:
        'Digite a frase secreta do Espaço do dispositivo de onde este arquivo foi exportado — é ela que o abre.',
      passwordLabel: 'Frase secreta do Espaço',
      passwordPlaceholder: 'Frase secreta do Espaço do dispositivo exportado',
      passwordConfirmButton: 'Continuar',
      confirmTitle: 'Confirmar importação: isto é uma mudança de dispositivo',
      confirmDescription:
        'Ao importar, esta máquina entra com a identidade do dispositivo exportado e substitui a configuração atual. Revise com cuidado — não dá para desfazer.',
      warningMove:
        'Esta máquina passará a ser o dispositivo exportado, assumindo sua identidade e pareamentos.',
      warningNoDualOnline:
        'Depois disso, não coloque o dispositivo original online de novo. Dois dispositivos com a mesma identidade online entram em conflito na rede.',
      warningReplace:
        'Toda a configuração e histórico atuais desta máquina serão substituídos pelos importados. Se ela já está em uso, confira se não há nada que queira manter.',
      metaTitle: 'Configuração a importar',
      metaAppVersion: 'Exportada da versão',
      metaSourceMode: 'Tipo de origem',
      metaSourcePortable: 'Portátil',
      metaSourceInstalled: 'Instalada',
      metaFingerprint: 'Impressão digital do dispositivo',
      confirmButton: 'Entendi, iniciar importação',
      cancelButton: 'Cancelar',
      staging: 'Importando…',
      restartingTitle: 'Reiniciando para concluir a importação',
      restartingDescription: 'Aguarde — o app vai reiniciar e aplicar a configuração importada. Não o feche.',
      restartingUnlockHint:
        'Depois de reiniciar, você precisará digitar a frase secreta do Espaço para desbloquear.',
      invalidPasswordError: 'Frase secreta incorreta ou arquivo corrompido',
      incompatibleError: 'A versão deste pacote de configuração não é compatível com o app atual',
      genericError: 'Falha ao importar a configuração',
    },
  },
  upgradeBackups: {
    label: 'Backups de atualização',
    description:
      'Um backup é criado antes de cada atualização de dados. Os 5 mais recentes são mantidos automaticamente e os mais antigos são removidos.',
    count: '{{count}} de 5 backups',
    loading: 'Carregando backups…',
    loadFailed: 'Não foi possível carregar os backups.',
    retry: 'Tentar novamente',
    empty: 'Ainda não há backups de atualização.',
    unknownVersion: 'Versão desconhecida',
    versionChange: 'Versão {{source}} → {{target}}',
    deleteLabel: 'Excluir backup de {{date}}',
    confirmTitle: 'Excluir este backup de atualização?',
    confirmDescription: 'O backup será removido permanentemente. Seus dados atuais não mudam.',
    cancel: 'Cancelar',
    delete: 'Excluir backup',
    deleting: 'Excluindo…',
    deleted: 'Backup excluído',
    deleteFailed: 'Falha ao excluir o backup',
  },
});

export const backupTexts = { en, zh, zhTW, ja, ru, pt };
