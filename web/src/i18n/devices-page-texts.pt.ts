import type { DevicesPageTexts } from './devices-page-texts.en';

export const devicesPagePt: DevicesPageTexts = {
  common: { loading: 'Carregando...' },
  clipboard: { cancelLabel: 'Cancelar' },
  devices: {
    thisDevice: {
      title: 'Este dispositivo',
      syncActive: 'Sincronização ativa',
      syncPaused: 'Sincronização pausada',
      onlineCount: '{{count}} on-line',
    },
    pairedDevices: { title: 'Dispositivos pareados' },
    loadErrors: {
      localDevice: 'Não foi possível obter as informações deste dispositivo.',
      spaceMembers: 'Não foi possível obter os membros do espaço.',
    },
    panel: {
      listTitle: 'Dispositivos',
      addMenu: { trigger: 'Convidar dispositivo' },
      localBadge: 'Este dispositivo',
      fields: { peerId: 'ID do par' },
      profile: {
        title: 'Perfil',
        platform: 'Plataforma',
        version: 'Versão do app',
        space: 'Espaço',
        memberCount_one: '{{count}} membro',
        memberCount_few: '{{count}} membros',
        memberCount_many: '{{count}} membros',
        memberCount_other: '{{count}} membros',
        copy: 'Copiar ID do par',
        copied: 'Copiado',
        copyFailed: 'Falha ao copiar para a área de transferência',
      },
      danger: {
        title: 'Zona de perigo',
        description: 'Manter o histórico local e remover os pareamentos deste dispositivo.',
        reset: 'Recriar espaço',
      },
      policies: {
        syncEnabled: {
          title: 'Ativar sincronização',
          description: 'Permitir sincronizar conteúdo entre dispositivos',
        },
        fileSync: {
          title: 'Sincronização de arquivos',
          description: 'Permitir transferir arquivos entre dispositivos',
        },
      },
    },
    list: {
      actions: { retry: 'Tentar novamente', unpair: 'Desparear' },
      labels: { unknownDevice: 'Dispositivo desconhecido' },
      status: { online: 'On-line', offline: 'Off-line' },
      channel: {
        lan: 'Direta',
        relay: 'Por retransmissão',
        offline: 'Desconectado',
        unknown: '—',
        outOfLan: 'Fora da rede local',
      },
    },
    connectionRefresh: {
      action: 'Atualizar conexões',
      checking: 'Verificando conexões',
      failed: 'Falha ao atualizar. Tente novamente.',
      summary: '{{total}} dispositivos verificados: {{online}} on-line, {{offline}} off-line',
      errors: '{{count}} não puderam ser verificados; o estado da conexão não foi confirmado',
      listFailed:
        'Verificação de conexões concluída. Não foi possível atualizar a lista de dispositivos. Tente novamente.',
    },
    networkRecovery: {
      recovering: 'Restaurando a conexão',
      retryScheduled: 'A conexão será tentada novamente de forma automática',
      failed: 'Não foi possível restaurar a conexão',
      retry: 'Tentar novamente',
      errors: {
        statusFailed: 'Não foi possível verificar o estado da conexão.',
        requestFailed: 'Não foi possível restaurar a conexão. Tente novamente.',
      },
    },
    protection: {
      label: 'Proteção',
      upgradePeerHelp: 'Atualize o Morvessa no outro dispositivo para a versão mais recente.',
      status: {
        legacy_unprotected: 'Atualização de segurança necessária',
        protected: 'Protegido',
        awaiting_readmission: 'Aguardando readmissão',
        requires_readmission: 'Readmissão necessária',
        recovery_required: 'Recuperação necessária',
      },
      errors: { statusFailed: 'Não foi possível carregar o estado de proteção do espaço.' },
    },
    memberRemoval: {
      removedDevices: 'Dispositivos removidos',
      deviceRemoved: {
        title: 'Este dispositivo foi removido',
        description:
          'Este dispositivo não faz mais parte do espaço. Pareie novamente com um convite para voltar.',
      },
      recoveryRequired: {
        title: 'Recuperação do espaço necessária',
        description:
          'Não foi possível verificar com segurança a remoção do membro. Recrie o espaço a partir de um dispositivo confiável para continuar.',
      },
      converging: {
        title: 'Removendo dispositivo',
        description:
          'A remoção está sendo propagada para todos os dispositivos mantidos. Isso pode demorar se alguns estiverem off-line.',
      },
      notificationPending: {
        title: 'Removido deste dispositivo',
        description: 'Os outros dispositivos estão sendo notificados. Nenhuma ação é necessária.',
      },
      removed: {
        title: 'Dispositivo removido',
        description: 'Este dispositivo não é mais membro deste espaço.',
      },
      errors: { removeFailed: 'Não foi possível remover o dispositivo.' },
    },
    inboundPairings: {
      title: 'Histórico de pareamentos',
      unnamed: 'Pareamento não concluído',
      status: {
        awaiting_confirmation: 'Concluindo o pareamento',
        confirmation_missed: 'A confirmação não chegou; aguardando para concluir com segurança',
        needs_attention: 'Requer atenção: o resultado deste pareamento não pode ser confirmado',
        failed: 'O pareamento não foi concluído',
      },
    },
    unpair: {
      confirmTitle: 'Desparear dispositivo',
      confirmDescription:
        'Tem certeza de que deseja desparear {{deviceName}}? Será preciso parear novamente para sincronizar a área de transferência.',
      cancelling: 'Despareando...',
    },
    settings: {
      sections: { connection: 'Conexão' },
      fields: { channel: 'Canal', address: 'Endereço' },
      badges: { globalFileSyncOff: 'Sincronização de arquivos desativada' },
      sync: {
        title: 'Configurações de sincronização',
        syncWithDevice: 'Sincronizar com {{deviceName}}',
        enabledDescription: 'O conteúdo copiado é sincronizado automaticamente entre os dois dispositivos.',
        disabledDescription: 'A sincronização com este dispositivo está desativada.',
        customize: 'Personalizar o conteúdo sincronizado',
        allBoth: 'Tudo nas duas direções',
        customized: 'Personalizado',
        customizeDescription: 'Escolha uma direção de sincronização para cada tipo de conteúdo.',
        restoreDefaults: 'Restaurar padrões',
        directionLabel: 'Direção de sincronização para {{contentType}}',
        typeLabels: {
          text: 'Texto',
          image: 'Imagens',
          file: 'Arquivos',
          link: 'Links',
          richText: 'Texto formatado',
        },
        modes: {
          both: 'Nas duas direções',
          sendOnly: 'Só enviar para {{deviceName}}',
          receiveOnly: 'Só receber de {{deviceName}}',
          off: 'Não sincronizar',
        },
        updateFailed: 'Não foi possível atualizar as configurações de sincronização. Tente novamente.',
      },
    },
    connectMobile: {
      title: 'Conectar celular',
      experimental: 'Experimental',
      tabs: { regular: 'Sincronização comum', direct: 'Conexão de dispositivo' },
      descriptions: {
        regular:
          'Sincronize a área de transferência com o celular na mesma rede local usando as configurações de conexão.',
        direct:
          'Pareie com um código de convite para sincronizar o celular diretamente como um dispositivo do seu espaço.',
      },
      regular: {
        loadFailed: 'Não foi possível carregar as configurações de sincronização. Tente novamente.',
        listenerFailed: 'Falha ao iniciar a escuta: {{reason}}',
        enablePrompt:
          'A sincronização móvel será ativada e passará a escutar na porta {{port}} via HTTP na rede local. Use apenas em redes confiáveis — qualquer pessoa na mesma rede com as credenciais pode ler e alterar esta área de transferência.',
        enable: 'Ativar e continuar',
        enabling: 'Ativando…',
        enableFailed:
          'Não foi possível ativar a sincronização comum. Verifique as configurações e tente novamente.',
      },
    },
    mobileSync: {
      title: 'Sincronização móvel pela LAN',
      configure: 'Configurar',
      sections: { switches: 'Chaves de sincronização', network: 'Parâmetros de rede' },
      list: { lastSeen: { never: 'Nunca ativo' } },
      revoke: {
        confirmTitle: 'Revogar {{label}}',
        confirmDescription:
          'Depois de revogado, este dispositivo não poderá mais sincronizar. Para reconectar, será preciso adicioná-lo de novo (a senha não pode ser recuperada).',
        cancel: 'Cancelar',
        confirm: 'Revogar',
      },
      errors: {
        facadeUnavailable: 'A sincronização móvel não está ativada nesta versão',
        lanListenerDisabled: 'Ative primeiro a escuta na LAN',
        deviceNotFound: 'O dispositivo não existe mais; atualize a lista',
        persistenceFailed: 'Falha ao salvar: {{message}}',
        settingsLoadFailed: 'Falha ao carregar as configurações: {{message}}',
        settingsSaveFailed: 'Falha ao salvar as configurações: {{message}}',
        invalidLanParameter: 'Parâmetro de LAN inválido: {{reason}}',
        endpointInfoFailed: 'Falha ao detectar o endereço atual na LAN: {{message}}',
        lanProbeFailed: 'Falha ao listar as interfaces de rede: {{message}}',
        unknown: 'Erro: {{message}}',
      },
      form: {
        label: 'Nome do dispositivo',
        labelPlaceholder: 'Meu celular',
        advanced: 'Opções avançadas',
        advancedHint: 'Deixe em branco para gerar credenciais aleatórias',
        username: 'Nome de usuário',
        usernameHelp: '6–32 caracteres, começando com letra, apenas A-Z a-z 0-9 _',
        password: 'Senha',
        passwordHelp: 'Pelo menos 8 caracteres; sem exigência de complexidade',
        add: 'Adicionar',
        adding: 'Adicionando…',
        errors: {
          labelEmpty: 'O nome do dispositivo não pode ficar vazio',
          labelTooLong: 'O nome do dispositivo é longo demais (máx. {{max}} caracteres)',
          usernameTaken: 'O nome de usuário "{{username}}" já está em uso',
          usernameTooShort: 'O nome de usuário é curto demais (mín. {{min}} caracteres, recebidos {{got}})',
          usernameTooLong: 'O nome de usuário é longo demais (máx. {{max}} caracteres, recebidos {{got}})',
          usernameMustStartWithLetter: 'O nome de usuário deve começar com uma letra ASCII',
          usernameForbiddenChars: 'O nome de usuário só pode conter letras, dígitos e sublinhado',
          passwordTooShort: 'A senha é curta demais (mín. {{min}} caracteres)',
          passwordTooLong: 'A senha é longa demais (máx. {{max}} caracteres)',
          passwordHashFailed: 'Falha ao gerar o hash da senha: {{message}}',
          qrRenderFailed: 'Falha ao gerar o código QR: {{message}}',
          noLanInterface:
            'Nenhum endereço IPv4 de LAN utilizável foi detectado. Conecte-se a uma LAN ou escolha um endereço em Configurar → IP de vínculo e tente novamente.',
        },
      },
      panel: {
        connectTitle: 'Conectar {{label}}',
        connectSubtitle: 'Escaneie com o celular — pareado em segundos',
        scanHint: 'Abra o Morvessa no celular e escaneie este código para conectar',
        connection: 'Conexão',
        sameWifi: 'Verifique se o celular está no mesmo Wi-Fi que este computador',
        selectServerUrl: 'Selecionar URL do servidor',
        neverConnected: 'Nunca conectado',
        lastActive: 'Última atividade',
        scanToPair: 'Escanear para parear',
        rePairTitle: 'Precisa parear este celular de novo?',
        rePairDescription:
          'Por segurança, o servidor guarda apenas o hash da senha, então o código QR não pode ser gerado de novo. Redefina a senha para obter um novo código QR de pareamento.',
        resetPassword: 'Redefinir senha',
        deviceInfo: 'Informações do dispositivo',
        addedAt: 'Adicionado em',
        lastSourceIp: 'Último IP de origem',
        clientName: 'Nome do cliente',
        clientOs: 'Sistema do cliente',
      },
      credential: {
        manualTitle: 'Não consegue escanear? Digite o nome de usuário e a senha manualmente',
        shownOnce: 'A senha é mostrada uma única vez',
        onceWarning: 'Estas credenciais são mostradas apenas uma vez. Salve-as antes de fechar esta janela.',
        reissuedWarning:
          'A senha antiga não funciona mais. O cliente móvel precisa usar esta nova senha para continuar sincronizando. Estas credenciais são mostradas apenas uma vez — salve-as antes de fechar esta janela.',
        username: 'Nome de usuário',
        password: 'Senha',
        showPassword: 'Mostrar senha',
        hidePassword: 'Ocultar senha',
        copy: 'Copiar',
        copied: 'Copiado',
        copyFailed: 'Falha ao copiar',
        backup: 'Backup',
        backedUp: 'Copiado para backup',
      },
      edit: {
        title: 'Editar dispositivo',
        description: 'Altere o nome, o nome de usuário ou redefina a senha',
        usernameHelp: '6-32 caracteres, começando com letra, apenas A-Z a-z 0-9 _',
        usernameChangeNotice:
          'Alterar o nome de usuário gera uma nova senha e exige parear o dispositivo de novo.',
        regenerate: 'Gerar nova',
        generatePlaceholder: 'Uma nova senha será gerada',
        generateHelp: 'Uma nova senha será gerada e mostrada uma única vez depois de salvar.',
        keepPlaceholder: 'Deixe em branco para manter a senha atual',
        save: 'Salvar',
        saving: 'Salvando...',
        cancel: 'Cancelar',
      },
      install: {
        title: 'Ainda não instalou um cliente?',
        iosCaption: 'Escaneie para instalar o app Morvessa (TestFlight)',
        iosOpen: 'Abrir o TestFlight no navegador',
        androidCaption: 'Escaneie para baixar o APK (GitHub Releases)',
        androidOpen: 'Abrir o GitHub Releases no navegador',
        shortcutHint: 'Não quer o app? Escaneie para instalar o Atalho como alternativa',
        shortcutShow: 'Mostrar o código QR do Atalho',
      },
      settings: {
        title: 'Configuração da sincronização móvel',
        description:
          'Ajuste as chaves e os parâmetros de rede que permitem aos dispositivos móveis alcançar este computador pela LAN',
        enabled: 'Ativar sincronização móvel',
        enabledDescription:
          'Quando desativada, todas as solicitações de sincronização de dispositivos móveis são recusadas na hora',
        listener: 'Escuta na LAN',
        listenerDescription:
          'Escuta HTTP sem criptografia na interface de rede escolhida; necessária para receber solicitações móveis',
        exposureTitle: 'Aviso de exposição na rede',
        exposureDescription:
          'Qualquer pessoa nesta LAN pode ler ou alterar sua área de transferência ao obter a URL deste computador e uma credencial pareada. Ative apenas em Wi-Fi confiável.',
        understand: 'Entendi',
        bindIp: 'IP de vínculo',
        auto: 'Automático (0.0.0.0)',
        autoLabel: 'Automático',
        autoHint:
          'O serviço escuta em todas as interfaces. Copie o endereço que o dispositivo móvel consegue alcançar.',
        noInterfaces: 'Nenhum endereço IPv4 de LAN utilizável detectado',
        port: 'Porta',
        currentAddress: 'Endereço de escuta atual',
        listenerFailed: 'Falha ao iniciar a escuta: {{reason}}',
        applied: 'Aplicado na hora',
        done: 'Concluído',
      },
    },
  },
};
