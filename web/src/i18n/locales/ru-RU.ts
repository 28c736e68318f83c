export default {
  nav: { history: 'История', devices: 'Устройства', settings: 'Настройки' },
  windowControls: { minimize: 'Свернуть', maximize: 'Развернуть', restore: 'Восстановить', close: 'Закрыть' },
  common: {
    notifications: 'Уведомления',
    dismissNotification: 'Закрыть уведомление',
    unknownSize: 'Размер неизвестен',
    zeroBytes: '0 байт',
    close: 'Закрыть',
  },
  clipboard: {
    time: {
      justNow: 'Только что',
      minutesAgo: '{{minutes}} мин назад',
      hoursAgo: '{{hours}} ч назад',
      daysAgo: '{{days}} дн назад',
    },
  },
  settings: {
    title: 'Настройки',
    sections: {
      general: {
        sound: {
          title: 'Звук',
          label: 'Звуковой отклик интерфейса',
          description: 'Проигрывать короткие звуки при смене состояния, выборе в меню и успешных действиях',
        },
      },
    },
  },
  setup: { title: 'Настройка Morvessa' },
  upgradeProgress: {
    preparing: 'Запуск приложения',
    startupFailed: 'Не удалось запустить приложение',
    startupReady: 'Приложение готово',
    startupCategory: 'Запуск',
    startingDescription: 'Подключение к фоновой службе. Приложение откроется, когда всё будет готово.',
    membershipRecovering: 'Восстановление пространства',
    membershipRecoveringDescription:
      'Восстанавливаются данные участников. Держите хотя бы одно сопряжённое устройство в сети.',
    category: 'Обновление локальных данных',
    title: 'Обновление ваших данных',
    description: 'Большая история может обрабатываться несколько минут. Приложение откроется автоматически.',
    retry: 'Повторить обновление',
    export: 'Экспорт диагностики',
  },
  startupFailure: {
    unavailable: 'Запуск прерван',
    title: 'Сейчас не удаётся запустить',
    description: 'Не удалось связаться с фоновой службой. Приложение временно недоступно.',
    retry: 'Повторить',
    details: 'Подробности ошибки',
  },
};
