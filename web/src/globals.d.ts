declare const __ZQ_DIAGNOSTICS_DSN__: string;
declare const __ZQ_APP_VERSION__: string;
declare const __ZQ_DEV_BUILD__: boolean;
declare const __ZQ_AUTOMATION_BUILD__: boolean;
