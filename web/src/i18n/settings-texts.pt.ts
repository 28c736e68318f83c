import type { SettingsTexts } from './settings-texts';

export const settingsTextsPt: SettingsTexts = {
  nav: { back: 'Voltar' },
  devices: {
    settings: {
      badges: {
        experimental: 'Experimental',
        experimentalTooltip:
          'Este recurso é experimental — seu comportamento pode mudar ou ficar instável em versões futuras.',
        comingSoon: 'Em breve',
      },
    },
  },
  settings: {
    categories: {
      general: 'Geral',
      appearance: 'Aparência',
      shortcuts: 'Atalhos',
      quickPanel: 'Painel rápido',
      sync: 'Sincronização',
      security: 'Segurança e privacidade',
      network: 'Rede',
      storage: 'Armazenamento',
      about: 'Sobre',
    },
    pageDescriptions: {
      general: 'Configure inicialização, idioma, som e diagnóstico.',
      appearance: 'Ajuste tema, cores e exibição.',
      shortcuts: 'Personalize os atalhos de teclado das ações comuns.',
      quickPanel: 'Escolha como abrir e onde posicionar o painel rápido.',
      sync: 'Gerencie a sincronização da área de transferência e de arquivos.',
      security: 'Gerencie o desbloqueio automático neste dispositivo.',
      network: 'Configure conexões, servidores de retransmissão e desempenho de transferência.',
      storage: 'Veja o uso de espaço e gerencie histórico e caches.',
      about: 'Veja a versão do app, atualizações e informações do projeto.',
    },
    sectionHeadings: { syncBehavior: 'Comportamento da sincronização' },
    restartBanner: {
      restartButton: 'Reiniciar agora',
      restartingButton: 'Reiniciando…',
      successMessage: 'Reinício concluído',
      dismissAriaLabel: 'Dispensar aviso de reinício',
      retryButton: 'Tentar novamente',
    },
    sections: {
      general: {
        saveError: 'Falha ao salvar a configuração',
        deviceName: {
          label: 'Nome do dispositivo',
          description: 'Diferencie este dispositivo dos seus outros dispositivos.',
          placeholder: 'Digite o nome do dispositivo',
        },
      },
      sync: {
        loadError: 'Falha ao carregar as configurações:',
        syncEnabled: {
          label: 'Ativar sincronização',
          description: 'Permite sincronizar conteúdo entre dispositivos.',
        },
        autoSync: {
          label: 'Sincronização automática',
          description:
            'Envia automaticamente o novo conteúdo da área de transferência para seus outros dispositivos.',
        },
        syncOnRestore: {
          label: 'Sincronizar ao restaurar',
          description:
            'Ao restaurar um item antigo da área de transferência, torna-o o atual também nos seus outros dispositivos. Desativado por padrão.',
        },
        syncFrequency: {
          label: 'Frequência de sincronização',
          description: 'Controla com que frequência o Morvessa procura conteúdo novo',
          realtime: 'Tempo real',
          '30s': 'A cada 30 s',
          '1m': 'A cada minuto',
          '5m': 'A cada 5 minutos',
          '15m': 'A cada 15 minutos',
        },
        fileSync: {
          title: 'Sincronização de arquivos',
          enable: {
            label: 'Ativar sincronização de arquivos',
            description: 'Sincroniza arquivos copiados entre dispositivos pela rede local',
          },
          autoSaveDir: { label: 'Local de armazenamento dos arquivos' },
          smallFileThreshold: {
            label: 'Limite de transferência imediata',
            description:
              'Arquivos menores que isso são transferidos imediatamente; os maiores sincronizam apenas os metadados',
            unit: 'MB',
            errors: {
              invalid: 'Deve ser um número positivo',
              range: 'Deve estar entre 1 e 1000 MB',
              exceedsMax: 'Deve ser menor que o tamanho máximo de arquivo',
            },
          },
          maxFileSize: {
            label: 'Tamanho máximo de arquivo',
            description: 'Arquivos maiores que isso não serão sincronizados',
            errors: {
              invalid: 'Deve ser um número positivo',
              range: 'Deve estar entre 1 e 10240 MB (10 GB)',
            },
          },
          cacheQuota: {
            label: 'Cota de cache por dispositivo',
            description: 'Espaço máximo em disco para arquivos em cache de cada dispositivo',
            errors: { invalid: 'Deve ser um número positivo', range: 'Deve estar entre 50 e 10240 MB' },
          },
          retentionPeriod: {
            label: 'Período de retenção de arquivos',
            description: 'Os arquivos em cache são removidos após esse período',
            unit: 'horas',
            errors: {
              invalid: 'Deve ser um número positivo',
              range: 'Deve estar entre 1 e 720 horas (30 dias)',
            },
          },
          autoCleanup: {
            label: 'Limpeza automática',
            description: 'Remove automaticamente arquivos em cache expirados na inicialização',
          },
        },
      },
      network: {
        loadError: 'Falha ao carregar as configurações:',
        groups: {
          connection: 'Conexão',
          relays: 'Servidores de retransmissão',
          performance: 'Desempenho de transferência',
        },
        lanOnly: {
          label: 'Modo somente LAN',
          description:
            'Desativa o recurso de retransmissão pública. Os dispositivos sincronizam apenas na mesma rede local. Entra em vigor após reiniciar.',
          infoIconAriaLabel:
            'Ver a lista de solicitações que ainda acessam a internet com o modo somente LAN ativado',
          saveError: 'Falha ao salvar: {{message}}. A configuração anterior foi restaurada.',
          disclosure: {
            title: 'Solicitações que ainda acessam a internet com o modo somente LAN',
            intro:
              'Os 4 tipos de solicitação a seguir são controlados por módulos independentes e não são afetados pelo modo somente LAN:',
            rendezvous: {
              title: 'Ponto de encontro do primeiro pareamento',
              description:
                'Parear um novo dispositivo ainda contata o serviço de encontro do Morvessa para trocar NodeIds. Depois de pareado, a sincronização do dia a dia não o usa mais.',
            },
            telemetry: {
              title: 'Telemetria',
              description:
                'A telemetria é controlada de forma independente em Geral → Telemetria, não pelo modo somente LAN. Para desativá-la, vá à seção Geral.',
            },
            pkarr: {
              title: 'Resolução de NodeId pela DHT pkarr',
              description:
                'Conexões entre sub-redes resolvem os NodeIds dos pares pela DHT pública pkarr, semelhante ao DNS. Desativá-la reduziria a taxa de conexão entre sub-redes de ~90% para quase zero.',
            },
            autoUpdate: {
              title: 'Verificação de atualização no GitHub',
              description:
                'Controlada de forma independente em Geral → Atualização automática, que consulta a API de releases do GitHub por novas versões.',
            },
          },
        },
        allowOverlayAddrs: {
          label: 'Permitir endereços de rede overlay',
          description:
            'Desativado por padrão. Ative quando os dois pares estiverem na mesma VPN (por exemplo, Tailscale) para que as conexões possam usar essa rede overlay. Entra em vigor após reiniciar.',
          infoIconAriaLabel: 'Saiba o que são endereços de rede overlay e quando ativar esta opção',
          saveError: 'Falha ao salvar: {{message}}. A configuração anterior foi restaurada.',
          disclosure: {
            title: 'Sobre endereços de rede overlay',
            intro:
              'Ao estabelecer conexões diretas, sua máquina tem vários endereços IP (LAN real, túneis VPN etc.). "Endereços de rede overlay" são os IPs de placas virtuais criadas por softwares de VPN:',
            covered: {
              title: 'O que isto afeta',
              description:
                'Especificamente a faixa CGNAT 100.64.0.0/10 (IPv4 padrão do Tailscale) e o IPv6 ULA do Tailscale fd7a:115c:a1e0::/48. Clash fake-ip (198.18.0.0/15) e link-local (169.254.0.0/16) são sempre filtrados, independentemente desta configuração.',
            },
            whyOff: {
              title: 'Por que fica desativado por padrão',
              description:
                'Quando os dois pares não estão na mesma VPN, publicar IPs de placas virtuais como candidatos desperdiça a validação de caminhos com candidatos mortos e atrasa a conexão direta real.',
            },
            whenOn: {
              title: 'Quando ativar',
              description:
                'Ative se os dois pares estiverem na mesma tailnet do Tailscale (ou outra overlay compartilhada) e os caminhos diretos por LAN/internet estiverem bloqueados, mas a rota overlay funcionar. O iroh passará a usar o caminho overlay como candidato de conexão.',
            },
            tradeoff: {
              title: 'Compromisso',
              description:
                'Se só um par tiver a VPN — ou os pares estiverem em tailnets diferentes — ativar deixa as conexões mais lentas, mas não as quebra (a retransmissão continua funcionando). Na dúvida, deixe desativado.',
            },
          },
        },
        customRelays: {
          description:
            'Adicione uma ou mais URLs de retransmissão iroh. Deixe vazio para usar as retransmissões padrão. O modo somente LAN mantém esta lista, mas não a usa. Entra em vigor após reiniciar.',
          rowLabel: 'Nó de retransmissão {{index}}',
          urlLabel: 'Endereço',
          tokenLabel: 'Token de acesso (opcional)',
          addButton: 'Adicionar nó de retransmissão',
          testButton: 'Testar disponibilidade',
          testHint: 'O teste usa o token de acesso digitado agora, sem salvá-lo.',
          saveButton: 'Salvar nó de retransmissão',
          removeSavedToken: 'Remover token de acesso salvo',
          cancelRemoveSavedToken: 'Manter token de acesso salvo',
          pendingTokenRemoval: 'O token de acesso será removido quando você salvar esta retransmissão.',
          itemAriaLabel: 'Nó de retransmissão personalizado {{index}}',
          removeAriaLabel: 'Remover nó de retransmissão {{index}}',
          loadError: 'Não foi possível carregar as retransmissões personalizadas.',
          loading: 'Carregando retransmissões personalizadas…',
          retry: 'Tentar novamente',
          saveError:
            'Falha ao salvar as retransmissões: {{message}}. A configuração anterior foi restaurada.',
          invalidUrl: 'URL de retransmissão inválida: {{url}}. Digite uma URL http ou https.',
          duplicateUrl: 'A URL de retransmissão já existe: {{url}}.',
          notFound: 'Esta retransmissão não existe mais: {{url}}. A lista foi atualizada.',
          deleteCredentialAfterAddress:
            'Salve primeiro o novo endereço da retransmissão e depois remova o token de acesso salvo.',
          testSuccess: 'Handshake bem-sucedido ({{latencyMs}} ms)',
          testErrors: {
            invalidUrl: 'URL de retransmissão inválida: {{message}}',
            dns: 'Não foi possível resolver o host da retransmissão: {{message}}',
            tls: 'Falha no handshake TLS: {{message}}',
            handshake: 'Falha no handshake do iroh-relay: {{message}}',
            timeout: 'O teste expirou após 5 segundos',
            other: 'O teste falhou: {{message}}',
            unavailable: 'O teste de retransmissão não está disponível neste ambiente.',
          },
          credentials: {
            configured: 'Token de acesso salvo',
            notConfigured: 'Nenhum token de acesso salvo',
            placeholder: 'Digite um novo token de acesso',
            inputAriaLabel: 'Token de acesso da retransmissão {{index}}',
            toggleVisibility: 'Mostrar ou ocultar o token de acesso',
            saveError: 'Não foi possível salvar o token de acesso: {{message}}',
          },
        },
        congestionController: {
          label: 'Controle de congestionamento',
          description:
            'Algoritmo de controle de fluxo da rede. CUBIC funciona melhor em redes locais e bem dimensionadas; BBR3 pode ser melhor em links longos ou com perdas. Entra em vigor após reiniciar.',
          recommended: 'recomendado',
        },
        restartBanner: {
          message:
            'As configurações de rede mudaram. É preciso reiniciar o serviço em segundo plano para aplicá-las.',
          errorMessage:
            'Falha ao reiniciar o serviço em segundo plano. Tente novamente ou reinicie o app manualmente.',
        },
      },
    },
  },
};
