export default {
  nav: { history: 'Histórico', devices: 'Dispositivos', settings: 'Configurações' },
  windowControls: { minimize: 'Minimizar', maximize: 'Maximizar', restore: 'Restaurar', close: 'Fechar' },
  common: {
    notifications: 'Notificações',
    dismissNotification: 'Dispensar notificação',
    unknownSize: 'Tamanho desconhecido',
    zeroBytes: '0 Bytes',
    close: 'Fechar',
  },
  clipboard: {
    time: {
      justNow: 'Agora mesmo',
      minutesAgo: 'há {{minutes}} min',
      hoursAgo: 'há {{hours}} h',
      daysAgo: 'há {{days}} d',
    },
  },
  settings: {
    title: 'Configurações',
    sections: {
      general: {
        sound: {
          title: 'Som',
          label: 'Sons de interação',
          description: 'Tocar sons leves em mudanças de estado, seleção de menu e ações concluídas',
        },
      },
    },
  },
  setup: { title: 'Configurar o Morvessa' },
  upgradeProgress: {
    preparing: 'Iniciando o app',
    startupFailed: 'Não foi possível iniciar o app',
    startupReady: 'O app está pronto',
    startupCategory: 'Inicializando',
    startingDescription: 'Conectando ao serviço em segundo plano. O app abrirá quando estiver pronto.',
    membershipRecovering: 'Recuperando seu espaço',
    membershipRecoveringDescription:
      'Recuperando dados de membros. Mantenha ao menos um dispositivo pareado online.',
    category: 'Atualização de dados locais',
    title: 'Atualizando seus dados',
    description:
      'Históricos maiores podem levar alguns minutos. O app abrirá automaticamente quando estiver pronto.',
    retry: 'Tentar atualizar novamente',
    export: 'Exportar diagnóstico',
  },
  startupFailure: {
    unavailable: 'Inicialização interrompida',
    title: 'Não foi possível iniciar agora',
    description:
      'Não foi possível acessar o serviço em segundo plano. O app está temporariamente indisponível.',
    retry: 'Tentar novamente',
    details: 'Detalhes do erro',
  },
};
