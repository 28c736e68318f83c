import type { SettingsTexts } from './settings-texts';

export const settingsTextsZhTW: SettingsTexts = {
  nav: { back: '返回' },
  devices: {
    settings: {
      badges: {
        experimental: '實驗性',
        experimentalTooltip: '此功能為實驗性功能——其行為可能在未來版本中改變或不穩定。',
        comingSoon: '即將推出',
      },
    },
  },
  settings: {
    categories: {
      general: '一般',
      appearance: '外觀',
      shortcuts: '快捷鍵',
      quickPanel: '快速面板',
      sync: '同步',
      security: '安全與隱私',
      network: '網路',
      storage: '儲存空間',
      about: '關於',
    },
    pageDescriptions: {
      general: '設定啟動、語言、音效與診斷。',
      appearance: '調整主題、顏色與顯示。',
      shortcuts: '自訂常用操作的鍵盤快捷鍵。',
      quickPanel: '選擇快速面板的開啟方式與位置。',
      sync: '管理剪貼簿與檔案同步。',
      security: '管理此裝置上的自動解鎖。',
      network: '設定連線、中繼伺服器與傳輸效能。',
      storage: '查看空間使用量並管理歷史與快取。',
      about: '查看應用程式版本、更新與專案資訊。',
    },
    sectionHeadings: { syncBehavior: '同步行為' },
    restartBanner: {
      restartButton: '立即重新啟動',
      restartingButton: '正在重新啟動…',
      successMessage: '重新啟動完成',
      dismissAriaLabel: '關閉重新啟動提示',
      retryButton: '重試',
    },
    sections: {
      general: {
        saveError: '儲存設定失敗',
        deviceName: {
          label: '裝置名稱',
          description: '將此裝置與你的其他裝置區分開來。',
          placeholder: '輸入裝置名稱',
        },
      },
      sync: {
        loadError: '載入設定失敗：',
        syncEnabled: { label: '啟用同步', description: '允許內容在裝置之間同步。' },
        autoSync: { label: '自動同步', description: '自動將新的剪貼簿內容傳送到你的其他裝置。' },
        syncOnRestore: {
          label: '還原時同步',
          description: '還原過去的剪貼簿項目時，也將其設為其他裝置上的目前剪貼簿。預設關閉。',
        },
        syncFrequency: {
          label: '同步頻率',
          description: '控制 Morvessa 檢查新內容的頻率',
          realtime: '即時',
          '30s': '每 30 秒',
          '1m': '每分鐘',
          '5m': '每 5 分鐘',
          '15m': '每 15 分鐘',
        },
        fileSync: {
          title: '檔案同步',
          enable: { label: '啟用檔案同步', description: '透過區域網路在裝置之間同步複製的檔案' },
          autoSaveDir: { label: '檔案儲存位置' },
          smallFileThreshold: {
            label: '立即傳輸門檻',
            description: '小於此大小的檔案會立即傳輸；較大的檔案只同步中繼資料',
            unit: 'MB',
            errors: {
              invalid: '必須是正數',
              range: '必須介於 1 到 1000 MB 之間',
              exceedsMax: '必須小於最大檔案大小',
            },
          },
          maxFileSize: {
            label: '最大檔案大小',
            description: '大於此大小的檔案不會同步',
            errors: { invalid: '必須是正數', range: '必須介於 1 到 10240 MB（10 GB）之間' },
          },
          cacheQuota: {
            label: '每裝置快取配額',
            description: '每台裝置快取檔案可使用的最大磁碟空間',
            errors: { invalid: '必須是正數', range: '必須介於 50 到 10240 MB 之間' },
          },
          retentionPeriod: {
            label: '檔案保留期間',
            description: '快取的檔案會在此時長後移除',
            unit: '小時',
            errors: { invalid: '必須是正數', range: '必須介於 1 到 720 小時（30 天）之間' },
          },
          autoCleanup: { label: '自動清理', description: '啟動時自動移除過期的快取檔案' },
        },
      },
      network: {
        loadError: '載入設定失敗：',
        groups: { connection: '連線', relays: '中繼伺服器', performance: '傳輸效能' },
        lanOnly: {
          label: '僅區域網路模式',
          description: '停用公共中繼備援。裝置僅透過同一區域網路同步。重新啟動後生效。',
          infoIconAriaLabel: '查看開啟僅區域網路模式後仍會連上網際網路的請求清單',
          saveError: '儲存失敗：{{message}}。已還原為先前的設定。',
          disclosure: {
            title: '開啟僅區域網路模式後仍會連上網際網路的請求',
            intro: '以下 4 類請求由獨立模組控制，不受僅區域網路模式影響：',
            rendezvous: {
              title: '首次配對會合',
              description:
                '配對新裝置時仍需連線至 Morvessa 會合服務以交換 NodeId。配對完成後，日常同步不再使用它。',
            },
            telemetry: {
              title: '遙測',
              description:
                '遙測由「一般 → 遙測」獨立控制，而非僅區域網路模式。如需關閉，請前往「一般」區段。',
            },
            pkarr: {
              title: 'pkarr DHT NodeId 解析',
              description:
                '跨子網路連線透過公共 pkarr DHT 解析對端 NodeId，性質類似 DNS。停用它會使跨子網路連線成功率從約 90% 降到接近零。',
            },
            autoUpdate: {
              title: '自動更新 GitHub 檢查',
              description: '由「一般 → 自動更新」獨立控制，它會查詢 GitHub Release API 以取得新版本。',
            },
          },
        },
        allowOverlayAddrs: {
          label: '允許覆蓋網路位址',
          description:
            '預設關閉。當雙方處於同一 VPN（例如 Tailscale）時開啟，連線即可使用該覆蓋網路。重新啟動後生效。',
          infoIconAriaLabel: '了解什麼是覆蓋網路位址以及何時開啟此選項',
          saveError: '儲存失敗：{{message}}。已還原為先前的設定。',
          disclosure: {
            title: '關於覆蓋網路位址',
            intro:
              '建立直接連線時，你的電腦有多個 IP 位址（實體區域網路、VPN 通道等）。「覆蓋網路位址」指 VPN 軟體建立的虛擬網卡 IP：',
            covered: {
              title: '影響範圍',
              description:
                '具體為 CGNAT 網段 100.64.0.0/10（Tailscale 預設 IPv4）與 Tailscale IPv6 ULA fd7a:115c:a1e0::/48。Clash fake-ip（198.18.0.0/15）與鏈路本地位址（169.254.0.0/16）無論此設定為何都會被過濾。',
            },
            whyOff: {
              title: '為何預設關閉',
              description:
                '當雙方不在同一 VPN 中時，把虛擬網卡 IP 當作連線候選會在無效候選上浪費路徑驗證預算，拖慢真正的直接連線。',
            },
            whenOn: {
              title: '何時開啟',
              description:
                '如果雙方在同一個 Tailscale tailnet（或其他共用覆蓋網路）中，且區域網路／網際網路直連被阻擋但覆蓋路由可用，請開啟。iroh 接著會把覆蓋路徑當作連線候選。',
            },
            tradeoff: {
              title: '取捨',
              description:
                '如果只有一方有 VPN，或雙方在不同的 tailnet 中，開啟後連線會變慢但不會完全中斷（中繼備援仍然有效）。不確定時請保持關閉。',
            },
          },
        },
        customRelays: {
          description:
            '新增一個或多個 iroh 中繼 URL。留空則使用預設中繼。僅區域網路模式會保留此清單但不使用。重新啟動後生效。',
          rowLabel: '中繼節點 {{index}}',
          urlLabel: '位址',
          tokenLabel: '存取權杖（選填）',
          addButton: '新增中繼節點',
          testButton: '測試可用性',
          testHint: '測試會使用目前輸入的存取權杖，不會儲存它。',
          saveButton: '儲存中繼節點',
          removeSavedToken: '移除已儲存的存取權杖',
          cancelRemoveSavedToken: '保留已儲存的存取權杖',
          pendingTokenRemoval: '儲存此中繼時將移除存取權杖。',
          itemAriaLabel: '自訂中繼節點 {{index}}',
          removeAriaLabel: '移除中繼節點 {{index}}',
          loadError: '無法載入自訂中繼。',
          loading: '正在載入自訂中繼…',
          retry: '重試',
          saveError: '儲存自訂中繼失敗：{{message}}。已還原為先前的設定。',
          invalidUrl: '無效的中繼 URL：{{url}}。請輸入 http 或 https URL。',
          duplicateUrl: '中繼 URL 已存在：{{url}}。',
          notFound: '此中繼已不存在：{{url}}。清單已重新整理。',
          deleteCredentialAfterAddress: '請先儲存新的中繼位址，再移除其已儲存的存取權杖。',
          testSuccess: '交握成功（{{latencyMs}} ms）',
          testErrors: {
            invalidUrl: '無效的中繼 URL：{{message}}',
            dns: '無法解析中繼主機：{{message}}',
            tls: 'TLS 交握失敗：{{message}}',
            handshake: 'iroh-relay 交握失敗：{{message}}',
            timeout: '探測在 5 秒後逾時',
            other: '探測失敗：{{message}}',
            unavailable: '目前的執行環境不支援中繼測試。',
          },
          credentials: {
            configured: '已儲存存取權杖',
            notConfigured: '未儲存存取權杖',
            placeholder: '輸入新的存取權杖',
            inputAriaLabel: '中繼存取權杖 {{index}}',
            toggleVisibility: '顯示或隱藏存取權杖',
            saveError: '無法儲存存取權杖：{{message}}',
          },
        },
        congestionController: {
          label: '壅塞控制演算法',
          description:
            '網路流量控制演算法。CUBIC 在本地與頻寬充足的網路上表現最佳；BBR3 在長距離或容易掉包的連結上可能更好。重新啟動後生效。',
          recommended: '建議',
        },
        restartBanner: {
          message: '網路設定已變更。需要重新啟動背景服務才能套用。',
          errorMessage: '背景服務重新啟動失敗。請重試或手動重新啟動應用程式。',
        },
      },
    },
  },
};
