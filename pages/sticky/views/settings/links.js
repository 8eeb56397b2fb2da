// Web addresses the settings panel opens, set for each release build. While one is empty its
// button is left out of the panel.

export const FEEDBACK_FORM_URL = '';
export const WEBSITE_URL = '';
