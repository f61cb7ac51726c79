declare const __OP_API_BASE_URL__: string;

/** Origin of the backend, without a trailing slash; set at build time. */
export const API_BASE_URL: string = __OP_API_BASE_URL__;
