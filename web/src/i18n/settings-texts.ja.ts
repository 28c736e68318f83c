import type { SettingsTexts } from './settings-texts';

export const settingsTextsJa: SettingsTexts = {
  nav: { back: '戻る' },
  devices: {
    settings: {
      badges: {
        experimental: '実験的',
        experimentalTooltip:
          'この機能は実験的です。今後のリリースで動作が変わったり不安定になったりする可能性があります。',
        comingSoon: '近日公開',
      },
    },
  },
  settings: {
    categories: {
      general: '一般',
      appearance: '外観',
      shortcuts: 'ショートカット',
      quickPanel: 'クイックパネル',
      sync: '同期',
      security: 'セキュリティとプライバシー',
      network: 'ネットワーク',
      storage: 'ストレージ',
      about: 'このアプリについて',
    },
    pageDescriptions: {
      general: '起動、言語、サウンド、診断を設定します。',
      appearance: 'テーマ、色、表示を調整します。',
      shortcuts: 'よく使う操作のキーボードショートカットをカスタマイズします。',
      quickPanel: 'クイックパネルの開き方と位置を選択します。',
      sync: 'クリップボードとファイルの同期を管理します。',
      security: 'このデバイスでの自動ロック解除を管理します。',
      network: '接続、リレーサーバー、転送性能を設定します。',
      storage: '使用容量を確認し、履歴とキャッシュを管理します。',
      about: 'アプリのバージョン、アップデート、プロジェクト情報を表示します。',
    },
    sectionHeadings: { syncBehavior: '同期の動作' },
    restartBanner: {
      restartButton: '今すぐ再起動',
      restartingButton: '再起動中…',
      successMessage: '再起動が完了しました',
      dismissAriaLabel: '再起動の通知を閉じる',
      retryButton: '再試行',
    },
    sections: {
      general: {
        saveError: '設定を保存できませんでした',
        deviceName: {
          label: 'デバイス名',
          description: 'このデバイスを他のデバイスと区別します。',
          placeholder: 'デバイス名を入力',
        },
      },
      sync: {
        loadError: '設定を読み込めませんでした:',
        syncEnabled: {
          label: '同期を有効にする',
          description: 'デバイス間でコンテンツを同期できるようにします。',
        },
        autoSync: {
          label: '自動同期',
          description: '新しいクリップボードの内容を他のデバイスへ自動的に送信します。',
        },
        syncOnRestore: {
          label: '復元時に同期',
          description:
            '過去のクリップボード項目を復元したとき、他のデバイスでもそれを現在のクリップボードにします。既定ではオフです。',
        },
        syncFrequency: {
          label: '同期の頻度',
          description: 'Morvessa が新しいコンテンツを確認する頻度を設定します',
          realtime: 'リアルタイム',
          '30s': '30 秒ごと',
          '1m': '1 分ごと',
          '5m': '5 分ごと',
          '15m': '15 分ごと',
        },
        fileSync: {
          title: 'ファイル同期',
          enable: {
            label: 'ファイル同期を有効にする',
            description: 'コピーしたファイルを LAN 経由でデバイス間で同期します',
          },
          autoSaveDir: { label: 'ファイルの保存場所' },
          smallFileThreshold: {
            label: '即時転送のしきい値',
            description: 'これより小さいファイルはすぐに転送され、大きいファイルはメタデータのみ同期されます',
            unit: 'MB',
            errors: {
              invalid: '正の数を入力してください',
              range: '1〜1000 MB の範囲で入力してください',
              exceedsMax: '最大ファイルサイズより小さくしてください',
            },
          },
          maxFileSize: {
            label: '最大ファイルサイズ',
            description: 'これより大きいファイルは同期されません',
            errors: {
              invalid: '正の数を入力してください',
              range: '1〜10240 MB（10 GB）の範囲で入力してください',
            },
          },
          cacheQuota: {
            label: 'デバイスごとのキャッシュ容量',
            description: '各デバイスからキャッシュするファイルの最大ディスク容量',
            errors: { invalid: '正の数を入力してください', range: '50〜10240 MB の範囲で入力してください' },
          },
          retentionPeriod: {
            label: 'ファイルの保持期間',
            description: 'キャッシュされたファイルはこの期間の後に削除されます',
            unit: '時間',
            errors: {
              invalid: '正の数を入力してください',
              range: '1〜720 時間（30 日）の範囲で入力してください',
            },
          },
          autoCleanup: {
            label: '自動クリーンアップ',
            description: '起動時に期限切れのキャッシュファイルを自動的に削除します',
          },
        },
      },
      network: {
        loadError: '設定を読み込めませんでした:',
        groups: { connection: '接続', relays: 'リレーサーバー', performance: '転送性能' },
        lanOnly: {
          label: 'LAN 限定モード',
          description:
            '公開リレーへのフォールバックを無効にします。デバイスは同じローカルネットワーク内でのみ同期します。再起動後に有効になります。',
          infoIconAriaLabel: 'LAN 限定モードでもインターネットに接続するリクエストの一覧を表示',
          saveError: '保存に失敗しました: {{message}}。以前の設定に戻しました。',
          disclosure: {
            title: 'LAN 限定モードでもインターネットに接続するリクエスト',
            intro:
              '次の 4 種類のリクエストは独立したモジュールが制御しており、LAN 限定モードの影響を受けません:',
            rendezvous: {
              title: '初回ペアリングのランデブー',
              description:
                '新しいデバイスのペアリングでは、NodeId を交換するために Morvessa のランデブーサービスへ接続します。ペアリング後の日常の同期では使用しません。',
            },
            telemetry: {
              title: 'テレメトリ',
              description:
                'テレメトリは LAN 限定モードではなく「一般 → テレメトリ」で個別に制御されます。無効にするには「一般」を開いてください。',
            },
            pkarr: {
              title: 'pkarr DHT による NodeId 解決',
              description:
                'サブネットをまたぐ接続では、DNS と同様の仕組みである公開 pkarr DHT で相手の NodeId を解決します。無効にするとサブネット間の接続成功率が約 90% からほぼゼロに下がります。',
            },
            autoUpdate: {
              title: '自動アップデートの GitHub 確認',
              description:
                '「一般 → 自動アップデート」で個別に制御され、GitHub Release API に新しいバージョンを問い合わせます。',
            },
          },
        },
        allowOverlayAddrs: {
          label: 'オーバーレイネットワークアドレスを許可',
          description:
            '既定ではオフです。双方が同じ VPN（Tailscale など）に参加している場合に有効にすると、そのオーバーレイネットワークで接続できます。再起動後に有効になります。',
          infoIconAriaLabel: 'オーバーレイネットワークアドレスとは何か、いつ有効にすべきかを見る',
          saveError: '保存に失敗しました: {{message}}。以前の設定に戻しました。',
          disclosure: {
            title: 'オーバーレイネットワークアドレスについて',
            intro:
              '直接接続を確立するとき、マシンには複数の IP アドレス（実際の LAN、VPN トンネルなど）があります。「オーバーレイネットワークアドレス」とは VPN ソフトウェアが作成する仮想 NIC の IP のことです:',
            covered: {
              title: '対象',
              description:
                '具体的には CGNAT 範囲 100.64.0.0/10（Tailscale の既定 IPv4）と Tailscale の IPv6 ULA fd7a:115c:a1e0::/48 です。Clash の fake-ip（198.18.0.0/15）とリンクローカル（169.254.0.0/16）はこの設定に関係なく常に除外されます。',
            },
            whyOff: {
              title: '既定でオフの理由',
              description:
                '双方が同じ VPN にいない場合、仮想 NIC の IP を接続候補として公開すると、使えない候補の経路検証に時間を費やし、本来の直接接続が遅くなります。',
            },
            whenOn: {
              title: '有効にするとき',
              description:
                '双方が同じ Tailscale tailnet（または他の共有オーバーレイ）にいて、LAN やインターネットの直接経路がふさがれているがオーバーレイ経路は使える場合に有効にします。iroh はオーバーレイ経路を接続候補として使います。',
            },
            tradeoff: {
              title: 'トレードオフ',
              description:
                '片方だけが VPN を使っている場合や tailnet が異なる場合、有効にすると接続は遅くなりますが切れはしません（リレーへのフォールバックは機能します）。迷ったらオフのままにしてください。',
            },
          },
        },
        customRelays: {
          description:
            'iroh リレーの URL を 1 つ以上追加します。空のままにすると既定のリレーを使用します。LAN 限定モードではこの一覧は保持されますが使用されません。再起動後に有効になります。',
          rowLabel: 'リレーノード {{index}}',
          urlLabel: 'アドレス',
          tokenLabel: 'アクセストークン（任意）',
          addButton: 'リレーノードを追加',
          testButton: '接続をテスト',
          testHint: 'テストでは現在入力されているアクセストークンを使用し、保存はしません。',
          saveButton: 'リレーノードを保存',
          removeSavedToken: '保存済みのアクセストークンを削除',
          cancelRemoveSavedToken: '保存済みのアクセストークンを残す',
          pendingTokenRemoval: 'このリレーを保存するとアクセストークンが削除されます。',
          itemAriaLabel: 'カスタムリレーノード {{index}}',
          removeAriaLabel: 'リレーノード {{index}} を削除',
          loadError: 'カスタムリレーを読み込めませんでした。',
          loading: 'カスタムリレーを読み込み中…',
          retry: '再試行',
          saveError: 'カスタムリレーを保存できませんでした: {{message}}。以前の設定に戻しました。',
          invalidUrl: '無効なリレー URL です: {{url}}。http または https の URL を入力してください。',
          duplicateUrl: 'リレー URL はすでに存在します: {{url}}。',
          notFound: 'このリレーはもう存在しません: {{url}}。一覧を更新しました。',
          deleteCredentialAfterAddress:
            '先に新しいリレーアドレスを保存してから、保存済みのアクセストークンを削除してください。',
          testSuccess: 'ハンドシェイクに成功しました（{{latencyMs}} ms）',
          testErrors: {
            invalidUrl: '無効なリレー URL です: {{message}}',
            dns: 'リレーのホスト名を解決できません: {{message}}',
            tls: 'TLS ハンドシェイクに失敗しました: {{message}}',
            handshake: 'iroh-relay のハンドシェイクに失敗しました: {{message}}',
            timeout: 'テストが 5 秒でタイムアウトしました',
            other: 'テストに失敗しました: {{message}}',
            unavailable: 'この実行環境ではリレーのテストを利用できません。',
          },
          credentials: {
            configured: 'アクセストークン保存済み',
            notConfigured: 'アクセストークン未保存',
            placeholder: '新しいアクセストークンを入力',
            inputAriaLabel: 'リレーのアクセストークン {{index}}',
            toggleVisibility: 'アクセストークンの表示を切り替え',
            saveError: 'アクセストークンを保存できませんでした: {{message}}',
          },
        },
        congestionController: {
          label: '輻輳制御',
          description:
            'ネットワークのフロー制御アルゴリズムです。CUBIC はローカルや帯域に余裕のあるネットワークに最適で、BBR3 は長距離や損失の多い回線で有利な場合があります。再起動後に有効になります。',
          recommended: '推奨',
        },
        restartBanner: {
          message:
            'ネットワーク設定が変更されました。適用するにはバックグラウンドサービスの再起動が必要です。',
          errorMessage:
            'バックグラウンドサービスを再起動できませんでした。再試行するか、アプリを手動で再起動してください。',
        },
      },
    },
  },
};
