import type { SettingsTexts } from './settings-texts';

export const settingsTextsZh: SettingsTexts = {
  nav: { back: '返回' },
  devices: {
    settings: {
      badges: {
        experimental: '实验性',
        experimentalTooltip: '此功能为实验性功能——其行为可能在未来版本中改变或不稳定。',
        comingSoon: '即将推出',
      },
    },
  },
  settings: {
    categories: {
      general: '通用',
      appearance: '外观',
      shortcuts: '快捷键',
      quickPanel: '快捷面板',
      sync: '同步',
      security: '安全与隐私',
      network: '网络',
      storage: '存储',
      about: '关于',
    },
    pageDescriptions: {
      general: '配置启动、语言、声音和诊断。',
      appearance: '调整主题、颜色和显示。',
      shortcuts: '自定义常用操作的键盘快捷键。',
      quickPanel: '选择快捷面板的打开方式和位置。',
      sync: '管理剪贴板和文件同步。',
      security: '管理此设备上的自动解锁。',
      network: '配置连接、中继服务器和传输性能。',
      storage: '查看空间占用并管理历史和缓存。',
      about: '查看应用版本、更新和项目信息。',
    },
    sectionHeadings: { syncBehavior: '同步行为' },
    restartBanner: {
      restartButton: '立即重启',
      restartingButton: '正在重启…',
      successMessage: '重启完成',
      dismissAriaLabel: '关闭重启提示',
      retryButton: '重试',
    },
    sections: {
      general: {
        saveError: '保存设置失败',
        deviceName: {
          label: '设备名称',
          description: '将此设备与你的其他设备区分开。',
          placeholder: '输入设备名称',
        },
      },
      sync: {
        loadError: '加载设置失败：',
        syncEnabled: { label: '启用同步', description: '允许内容在设备之间同步。' },
        autoSync: { label: '自动同步', description: '自动将新的剪贴板内容发送到你的其他设备。' },
        syncOnRestore: {
          label: '恢复时同步',
          description: '恢复过去的剪贴板条目时，也将其设为其他设备上的当前剪贴板。默认关闭。',
        },
        syncFrequency: {
          label: '同步频率',
          description: '控制 Morvessa 检查新内容的频率',
          realtime: '实时',
          '30s': '每 30 秒',
          '1m': '每分钟',
          '5m': '每 5 分钟',
          '15m': '每 15 分钟',
        },
        fileSync: {
          title: '文件同步',
          enable: { label: '启用文件同步', description: '通过局域网在设备之间同步复制的文件' },
          autoSaveDir: { label: '文件存储位置' },
          smallFileThreshold: {
            label: '立即传输阈值',
            description: '小于此大小的文件会立即传输；更大的文件只同步元数据',
            unit: 'MB',
            errors: {
              invalid: '必须是正数',
              range: '必须介于 1 到 1000 MB 之间',
              exceedsMax: '必须小于最大文件大小',
            },
          },
          maxFileSize: {
            label: '最大文件大小',
            description: '大于此大小的文件不会同步',
            errors: { invalid: '必须是正数', range: '必须介于 1 到 10240 MB（10 GB）之间' },
          },
          cacheQuota: {
            label: '每设备缓存配额',
            description: '每台设备缓存文件可占用的最大磁盘空间',
            errors: { invalid: '必须是正数', range: '必须介于 50 到 10240 MB 之间' },
          },
          retentionPeriod: {
            label: '文件保留期',
            description: '缓存的文件在此时长后被移除',
            unit: '小时',
            errors: { invalid: '必须是正数', range: '必须介于 1 到 720 小时（30 天）之间' },
          },
          autoCleanup: { label: '自动清理', description: '启动时自动移除过期的缓存文件' },
        },
      },
      network: {
        loadError: '加载设置失败：',
        groups: { connection: '连接', relays: '中继服务器', performance: '传输性能' },
        lanOnly: {
          label: '仅局域网模式',
          description: '禁用公共中继回退。设备仅通过同一局域网同步。重启后生效。',
          infoIconAriaLabel: '查看开启仅局域网模式后仍会访问互联网的请求列表',
          saveError: '保存失败：{{message}}。已恢复为之前的设置。',
          disclosure: {
            title: '开启仅局域网模式后仍会访问互联网的请求',
            intro: '以下 4 类请求由独立模块控制，不受仅局域网模式影响：',
            rendezvous: {
              title: '首次配对会合',
              description:
                '配对新设备时仍需连接 Morvessa 会合服务以交换 NodeId。配对完成后，日常同步不再使用它。',
            },
            telemetry: {
              title: '遥测',
              description: '遥测由“通用 → 遥测”独立控制，而不是仅局域网模式。如需关闭，请前往“通用”分区。',
            },
            pkarr: {
              title: 'pkarr DHT NodeId 解析',
              description:
                '跨子网连接通过公共 pkarr DHT 解析对端 NodeId，性质类似 DNS。禁用它会使跨子网连接成功率从约 90% 降到接近零。',
            },
            autoUpdate: {
              title: '自动更新 GitHub 检查',
              description: '由“通用 → 自动更新”独立控制，它会查询 GitHub Release API 获取新版本。',
            },
          },
        },
        allowOverlayAddrs: {
          label: '允许覆盖网络地址',
          description:
            '默认关闭。当双方处于同一 VPN（例如 Tailscale）时开启，连接即可使用该覆盖网络。重启后生效。',
          infoIconAriaLabel: '了解什么是覆盖网络地址以及何时开启此选项',
          saveError: '保存失败：{{message}}。已恢复为之前的设置。',
          disclosure: {
            title: '关于覆盖网络地址',
            intro:
              '建立直连时，你的机器有多个 IP 地址（真实局域网、VPN 隧道等）。“覆盖网络地址”指 VPN 软件创建的虚拟网卡 IP：',
            covered: {
              title: '影响范围',
              description:
                '具体为 CGNAT 网段 100.64.0.0/10（Tailscale 默认 IPv4）和 Tailscale IPv6 ULA fd7a:115c:a1e0::/48。Clash fake-ip（198.18.0.0/15）和链路本地地址（169.254.0.0/16）无论此设置如何都会被过滤。',
            },
            whyOff: {
              title: '为何默认关闭',
              description:
                '当双方不在同一 VPN 中时，把虚拟网卡 IP 作为连接候选会在无效候选上浪费路径验证预算，拖慢真正的直连。',
            },
            whenOn: {
              title: '何时开启',
              description:
                '如果双方在同一个 Tailscale tailnet（或其他共享覆盖网络）中，且局域网/互联网直连被阻断但覆盖路由可用，请开启。iroh 随后会把覆盖路径作为连接候选。',
            },
            tradeoff: {
              title: '权衡',
              description:
                '如果只有一方有 VPN，或双方在不同的 tailnet 中，开启后连接会变慢但不会完全中断（中继回退仍然可用）。不确定时请保持关闭。',
            },
          },
        },
        customRelays: {
          description:
            '添加一个或多个 iroh 中继 URL。留空则使用默认中继。仅局域网模式会保留此列表但不使用。重启后生效。',
          rowLabel: '中继节点 {{index}}',
          urlLabel: '地址',
          tokenLabel: '访问令牌（可选）',
          addButton: '添加中继节点',
          testButton: '测试可用性',
          testHint: '测试使用当前输入的访问令牌，不会保存它。',
          saveButton: '保存中继节点',
          removeSavedToken: '移除已保存的访问令牌',
          cancelRemoveSavedToken: '保留已保存的访问令牌',
          pendingTokenRemoval: '保存此中继时将移除访问令牌。',
          itemAriaLabel: '自定义中继节点 {{index}}',
          removeAriaLabel: '移除中继节点 {{index}}',
          loadError: '无法加载自定义中继。',
          loading: '正在加载自定义中继…',
          retry: '重试',
          saveError: '保存自定义中继失败：{{message}}。已恢复为之前的设置。',
          invalidUrl: '无效的中继 URL：{{url}}。请输入 http 或 https URL。',
          duplicateUrl: '中继 URL 已存在：{{url}}。',
          notFound: '此中继已不存在：{{url}}。列表已刷新。',
          deleteCredentialAfterAddress: '请先保存新的中继地址，再移除其已保存的访问令牌。',
          testSuccess: '握手成功（{{latencyMs}} ms）',
          testErrors: {
            invalidUrl: '无效的中继 URL：{{message}}',
            dns: '无法解析中继主机：{{message}}',
            tls: 'TLS 握手失败：{{message}}',
            handshake: 'iroh-relay 握手失败：{{message}}',
            timeout: '探测在 5 秒后超时',
            other: '探测失败：{{message}}',
            unavailable: '当前运行环境不支持中继测试。',
          },
          credentials: {
            configured: '已保存访问令牌',
            notConfigured: '未保存访问令牌',
            placeholder: '输入新的访问令牌',
            inputAriaLabel: '中继访问令牌 {{index}}',
            toggleVisibility: '显示或隐藏访问令牌',
            saveError: '无法保存访问令牌：{{message}}',
          },
        },
        congestionController: {
          label: '拥塞控制算法',
          description:
            '网络流量控制算法。CUBIC 在本地和带宽充足的网络上表现最佳；BBR3 在长距离或丢包链路上可能更好。重启后生效。',
          recommended: '推荐',
        },
        restartBanner: {
          message: '网络设置已更改。需要重启后台服务才能生效。',
          errorMessage: '后台服务重启失败。请重试或手动重启应用。',
        },
      },
    },
  },
};
